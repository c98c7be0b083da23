// Putting a snapshot on disk so that a failed write never leaves a broken file under its name.
#include "snapshot/SnapshotFile.h"

#include "snapshot/PngWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Whether `path` may be replaced: it does not exist, or it could be opened
// for writing, as writing to it directly would need.
bool mayReplace(const char* path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return true;
    std::FILE* existing = std::fopen(path, "r+b");
    if (!existing)
        return false;
    std::fclose(existing);
    return true;
}

} // namespace

bool saveSnapshotFile(const char* fileName, unsigned char* pixels, int width, int height) {
    if (!mayReplace(fileName))
        return false;
    const std::string temporary = std::string(fileName) + ".part";
    if (!writeSnapshotPng(temporary.c_str(), fileName, pixels, width, height)) {
        std::remove(temporary.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, fileName, ec);
    if (ec) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
