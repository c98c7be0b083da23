// New files numbered like snapshots, that never replace anything already there.
#include "snapshot/NumberedFile.h"

#include "snapshot/FilePlatform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Names tried before giving up: a thousand taken in a row is no accident.
constexpr int maxNamesTried = 1000;

} // namespace

bool writeNumberedFile(const std::string& prefix, const std::string& suffix, int& counter,
                       const std::string& text, std::string& name, std::string& error) {
    for (int tried = 0; tried < maxNamesTried; ++tried) {
        ++counter;
        name = prefix + std::to_string(counter) + suffix;
        std::FILE* out = fileplatform::createNew(name);
        if (!out) {
            if (errno == EEXIST)
                continue;
            error = name + ": " + std::strerror(errno);
            return false;
        }
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        const int writeErrno = errno;
        const bool closed = std::fclose(out) == 0;
        if (written && closed)
            return true;
        error = name + ": " + std::strerror(written ? errno : writeErrno);
        std::remove(name.c_str());
        return false;
    }
    error = "no free name for " + prefix + "<n>" + suffix + " in the next " +
            std::to_string(maxNamesTried);
    return false;
}
