// New files numbered like snapshots, that never replace anything already there.
#include "snapshot/NumberedFile.h"

#include "snapshot/OutputFile.h"

#include <cstdio>

namespace {

// Names tried before giving up: a thousand taken in a row is no accident.
constexpr int maxNamesTried = 1000;

// A failed write leaves the stream's error set, for commit() to report.
bool writeWhole(OutputFile& file, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file.stream());
    return file.commit();
}

} // namespace

bool writeNumberedFile(const std::string& prefix, const std::string& suffix, int& counter,
                       const std::string& text, std::string& name, std::string& error) {
    for (int tried = 0; tried < maxNamesTried; ++tried) {
        ++counter;
        name = prefix + std::to_string(counter) + suffix;
        OutputFile file(name, OutputFile::Existing::keep);
        if (file.open() && writeWhole(file, text))
            return true;
        if (file.nameTaken())
            continue;
        error = file.error();
        return false;
    }
    error = "no free name for " + prefix + "<n>" + suffix + " in the next " +
            std::to_string(maxNamesTried);
    return false;
}
