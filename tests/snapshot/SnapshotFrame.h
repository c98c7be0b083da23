// A frame whose snapshot is written to disk, and what the directory holds afterwards.
#pragma once

#include "snapshot/PngWriter.h"
#include "snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A frame that compresses badly, so its PNG (about 150 kB) overflows a
// pipe's buffer and any small file-size limit.
struct Frame {
    static constexpr int width = 256, height = 192;
    std::vector<unsigned char> pixels;

    Frame() : pixels(static_cast<size_t>(width) * height * 3) {
        uint32_t state = 99;
        for (unsigned char& b : pixels) {
            state = state * 1664525u + 1013904223u;
            b = static_cast<unsigned char>(state >> 24);
        }
    }

    bool save(const std::string& name) {
        return saveSnapshotFile(name.c_str(), pixels.data(), width, height);
    }

    // The bytes the encoder gives for this frame under that Title, by way of
    // a stream that is no file on any path.
    std::vector<uint8_t> encoded(const std::string& title) {
        std::FILE* stream = std::tmpfile();
        EXPECT_TRUE(writeSnapshotPng(stream, title.c_str(), pixels.data(), width, height));
        std::vector<uint8_t> bytes(static_cast<size_t>(std::ftell(stream)));
        std::rewind(stream);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream), bytes.size());
        std::fclose(stream);
        return bytes;
    }
};

const std::string name = "snap_256_x_192_1.png";

// Every entry under the working directory, links not followed.
std::vector<std::string> tree() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        names.push_back(entry.path().lexically_relative(".").string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace
