// The folder that keeps a zoom video's keyframes between runs.
#include "tool/video/KeyframeFolder.h"

#include "snapshot/PngReader.h"
#include "tool/ViewText.h"
#include "tool/video/Dive.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

KeyframeFolder::KeyframeFolder(std::string folder, bool isTemporary)
    : path(std::move(folder)), temporary(isTemporary) {}

bool KeyframeFolder::prepare(std::string &error) const {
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

bool KeyframeFolder::holds(int k, const RenderRequest &request) const {
    PngTexts texts;
    std::string ignored;
    if (!readPngTexts(file(k), texts, ignored))
        return false;
    const std::string *view = findPngText(texts, "View");
    return view && *view == viewCommand(request);
}

bool KeyframeFolder::load(int k, int width, int height, RgbImage &image, std::string &error) const {
    PngImage png;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Room for a file of another size, which the message below then names.
    if (!readPng(file(k), png, error, 4 * pixels))
        return false;
    if (png.width != width || png.height != height) {
        error = file(k) + " is not " + std::to_string(width) + " x " + std::to_string(height) +
                ": remove it to render it again";
        return false;
    }
    image.width = width;
    image.height = height;
    image.rgb = std::move(png.rgb);
    return true;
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
