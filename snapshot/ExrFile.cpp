// What every build knows of EXR files, with OpenEXR or without: channel names, the magic number.
#include "snapshot/ExrFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::string knownNames() {
    std::string names;
    for (const ExrChannelName& channel : exrChannelNames())
        names += (names.empty() ? "" : ", ") + std::string(channel.name);
    return names;
}

// A name as the community writes it, and so case-sensitive: "n" is not "N".
const ExrChannelName* findChannel(const std::string& name) {
    for (const ExrChannelName& channel : exrChannelNames())
        if (name == channel.name)
            return &channel;
    return nullptr;
}

// Spaces after the commas are forgiven, as in the list the errors show.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

const std::vector<ExrChannelName>& exrChannelNames() {
    static const std::vector<ExrChannelName> names{
        {"R", exrRed},       {"G", exrGreen},       {"B", exrBlue},        {"N", exrCount},
        {"NF", exrFraction}, {"DEX", exrDistanceX}, {"DEY", exrDistanceY}, {"T", exrPhase},
    };
    return names;
}

bool parseExrChannels(const std::string& list, ExrChannels& channels, std::string& error) {
    if (trimmed(list).empty()) {
        error = "no EXR channels named; the channels are " + knownNames();
        return false;
    }
    ExrChannels named = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string name = trimmed(list.substr(start, comma - start));
        const ExrChannelName* channel = findChannel(name);
        if (!channel) {
            error = (name.empty() ? "an empty EXR channel name in '" + list + "'"
                                  : "unknown EXR channel '" + name + "'") +
                    "; the channels are " + knownNames();
            return false;
        }
        named |= channel->bit;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    channels = named;
    return true;
}

namespace {

// ZIP compression's block, which OpenEXR compresses as one task.
constexpr size_t blockRows = 16;
// Each writeRows() ends by waiting for its last blocks, while threads that
// have none left sit idle: the more blocks a thread has in a band, the less
// of the band that wait costs.
constexpr size_t blocksPerThread = 4;
constexpr size_t maxBandPixels = size_t{1} << 21;

} // namespace

int exrBandRows(int width, int threads) {
    // On one thread there is nothing to share: a block at a time, still in
    // the cache when OpenEXR compresses it.
    if (threads <= 1)
        return static_cast<int>(blockRows);
    const size_t wanted = blockRows * blocksPerThread * static_cast<size_t>(threads);
    const size_t fits = maxBandPixels / static_cast<size_t>(std::max(1, width)) / blockRows;
    return static_cast<int>(std::max(blockRows, std::min(wanted, fits * blockRows)));
}

bool beginsAsExr(const std::string& bytes) {
    static const char magic[4] = {0x76, 0x2f, 0x31, 0x01};
    return bytes.size() >= sizeof magic && std::equal(magic, magic + sizeof magic, bytes.begin());
}

bool looksLikeExr(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    std::string start(4, '\0');
    return file && std::fread(start.data(), 1, start.size(), file.get()) == start.size() &&
           beginsAsExr(start);
}
