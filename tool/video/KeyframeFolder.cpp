// The folder that keeps a zoom video's keyframes between runs.
#include "tool/video/KeyframeFolder.h"

#include "snapshot/ExrFile.h"
#include "snapshot/PngReader.h"
#include "tool/ViewText.h"
#include "tool/video/Dive.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

KeyframeFolder::KeyframeFolder(std::string folder, bool isTemporary)
    : path(std::move(folder)), temporary(isTemporary) {}

bool KeyframeFolder::prepare(std::string& error) const {
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    if (fs::exists(path, ec)) {
        error = "the keyframes' folder " + path + " is a file, not a folder";
        return false;
    }
    if (!fs::create_directory(path, ec)) {
        error = "cannot make the keyframes' folder " + path + ": " + ec.message();
        return false;
    }
    return true;
}

// Joined with '/', which Windows takes too: a keyframe's PNG Title is its
// name after the last '/', the same on every system.
std::string KeyframeFolder::file(int k) const {
    const bool separated = !path.empty() && (path.back() == '/' || path.back() == '\\');
    return path + (separated ? "" : "/") + Dive::keyframeFileName(k);
}

namespace {

// The reader's errors are the file's name, ": " and why.
std::string reasonIn(const std::string& error, const std::string& file) {
    return error.size() > file.size() + 2 ? error.substr(file.size() + 2) : error;
}

// The View text records the size, so a file of another size is damaged
// too; a larger one is refused from its header, before its pixels.
bool decodesWhole(const std::string& file, int width, int height, std::string& why) {
    Image png;
    PngTexts texts;
    std::string error;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (!readPng(file, png, texts, error, pixels)) {
        why = reasonIn(error, file);
        return false;
    }
    if (png.width == width && png.height == height)
        return true;
    why = std::to_string(png.width) + " x " + std::to_string(png.height) + " pixels, not " +
          std::to_string(width) + " x " + std::to_string(height);
    return false;
}

// Whatever the folder's name holds, the report stays one line.
std::string damageOf(std::string file, const std::string& why) {
    for (char& c : file)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return file + " is damaged (" + why + ")";
}

} // namespace

// Every reused keyframe is decoded here once more than the frames need, so
// that a damaged one joins those to render, on one rank as on many, rather
// than end the run when the frames reach it.
bool KeyframeFolder::holds(int k, const RenderRequest& request, std::string& damage) const {
    damage.clear();
    // Anything else in a keyframe's place is left for its write to report.
    std::error_code ec;
    if (!fs::is_regular_file(file(k), ec))
        return false;
    PngTexts texts;
    std::string error, why;
    if (!readPngTexts(file(k), texts, error)) {
        damage = damageOf(file(k), reasonIn(error, file(k)));
        return false;
    }
    const std::string* view = findPngText(texts, "View");
    if (!view || *view != viewCommand(request))
        return false;
    if (!decodesWhole(file(k), request.width, request.height, why)) {
        damage = damageOf(file(k), why);
        return false;
    }
    return true;
}

bool KeyframeFolder::load(int k, int width, int height, Image& image, std::string& error) const {
    Image png;
    PngTexts texts;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Room for a file of another size, which the message below then names.
    if (!readPng(file(k), png, texts, error, 4 * pixels))
        return false;
    if (png.width != width || png.height != height) {
        error = file(k) + " is not " + std::to_string(width) + " x " + std::to_string(height) +
                ": remove it to render it again";
        return false;
    }
    image = std::move(png);
    return true;
}

std::string KeyframeFolder::exrFile(int k) const {
    const std::string png = file(k);
    return png.substr(0, png.size() - 3) + "exr";
}

bool KeyframeFolder::holdsExr(int k, const RenderRequest& request) const {
    std::string view, ignored;
    return readExrViewText(exrFile(k), view, ignored) && view == viewCommand(request);
}

void KeyframeFolder::clean(int count) const {
    if (!temporary)
        return;
    std::error_code ec;
    for (int k = 0; k < count; ++k)
        fs::remove(file(k), ec);
    if (fs::is_empty(path, ec))
        fs::remove(path, ec);
}
