// Reading back the View text of an EXR file from its header alone, with OpenEXR.
#include "snapshot/ExrFile.h"
#include "snapshot/ExrStdio.h"

#include <ImfHeader.h>
#include <ImfStringAttribute.h>
#include <ImfVersion.h>
#include <ImfXdr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

namespace {

// Whatever the path or OpenEXR's message holds, the error stays one line.
std::string fileError(const std::string& path, const std::string& why) {
    std::string line = path + why;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return line;
}

// An attribute's name or type: at most 255 bytes (31 in files without long
// names, which OpenEXR checks itself), then a zero byte.
bool readName(std::FILE* file, std::string& name, std::string& why) {
    name.clear();
    for (;;) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            why = "unexpected end of file";
            return false;
        }
        if (c == 0)
            return true;
        if (name.size() == 255) {
            why = "damaged EXR header (a name longer than 255 bytes)";
            return false;
        }
        name += static_cast<char>(c);
    }
}

// OpenEXR takes an attribute's size at its word and makes room for that
// many bytes before it reads them, so that one damaged size could take
// gigabytes for a file of a few bytes. Here every size must fit in what the
// file still holds before OpenEXR reads the header. Leaves the file at its
// start.
bool sizesFitFile(std::FILE* file, std::string& why) {
    const std::int64_t magicAndVersion = 8;
    if (!seekFile(file, 0, SEEK_END)) {
        why = std::strerror(errno);
        return false;
    }
    const std::int64_t length = filePosition(file);
    if (length < magicAndVersion || !seekFile(file, magicAndVersion, SEEK_SET)) {
        why = length < 0 ? std::strerror(errno) : "unexpected end of file";
        return false;
    }
    std::string name, type;
    while (readName(file, name, why) && !name.empty()) {
        unsigned char bytes[4];
        if (!readName(file, type, why))
            return false;
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
            why = "unexpected end of file";
            return false;
        }
        // Little-endian, as everything in the file is.
        const std::uint32_t size = bytes[0] | std::uint32_t{bytes[1]} << 8 |
                                   std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
        const std::int64_t left = length - filePosition(file);
        if (size > left) {
            why = "damaged EXR header (its attribute '" + name + "' claims " +
                  std::to_string(size) + " bytes, more than the file holds)";
            return false;
        }
        if (!seekFile(file, size, SEEK_CUR)) {
            why = std::strerror(errno);
            return false;
        }
    }
    if (!why.empty())
        return false;
    return seekFile(file, 0, SEEK_SET);
}

// The header's View text, or none; false with `why` when it cannot be read.
bool readViewAttribute(const std::string& path, std::optional<std::string>& view,
                       std::string& why) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    if (!looksLikeExr(path)) {
        why = "not an EXR file";
        return false;
    }
    if (!sizesFitFile(file.get(), why))
        return false;
    StdioInput in(file.get(), path.c_str());
    try {
        // The magic number (known good by now), then the version field,
        // which Header::readFrom expects its caller to have read.
        char magic[4];
        int version = 0;
        in.read(magic, sizeof magic);
        Imf::Xdr::read<Imf::StreamIO>(in, version);
        if (Imf::getVersion(version) != Imf::EXR_VERSION ||
            !Imf::supportsFlags(Imf::getFlags(version))) {
            const auto field = static_cast<unsigned>(version);
            why = "an EXR file of an unknown version (" + std::to_string(field & 0xffu) +
                  ", flags " + std::to_string(field >> 8) + ")";
            return false;
        }
        Imf::Header header;
        header.readFrom(in, version);
        const auto* text = header.findTypedAttribute<Imf::StringAttribute>(exrViewAttribute);
        if (text)
            view = text->value();
        return true;
    } catch (const std::exception& e) {
        why = in.failure().empty() ? e.what() : in.failure();
    } catch (...) {
        why = "unreadable EXR header";
    }
    return false;
}

} // namespace

bool readExrViewText(const std::string& path, std::string& viewText, std::string& error) {
    std::optional<std::string> view;
    std::string why;
    if (!readViewAttribute(path, view, why)) {
        error = fileError(path, ": " + why);
        return false;
    }
    if (!view) {
        error = fileError(path, " has no View text");
        return false;
    }
    viewText = *view;
    return true;
}
