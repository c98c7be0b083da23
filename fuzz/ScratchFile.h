// One scratch file for a fuzz target's inputs, each written over the last.
#pragma once

#include "fuzz/FuzzCheck.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Removed when the run ends; in memory where the system offers it, as a
// file is written for every input.
struct ScratchFile {
    std::string path;

    // `suffix` ends the name, for readers that know a format by its name.
    explicit ScratchFile(const std::string& kind, const std::string& suffix = "") {
        std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        name += "/fuzz-" + kind + "-XXXXXX" + suffix;
        const int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
        require(fd >= 0, "a scratch file can be made");
        close(fd);
        path = name;
    }
    ~ScratchFile() { std::remove(path.c_str()); }

    void write(const void* data, std::size_t size) const {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        require(file != nullptr, "the scratch file opens");
        require(std::fwrite(data, 1, size, file) == size, "the scratch file takes the input");
        require(std::fclose(file) == 0, "the scratch file closes");
    }
};
