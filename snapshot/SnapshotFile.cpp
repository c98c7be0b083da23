// Putting a snapshot on disk so that a failed write never leaves a broken file under its name.
#include "snapshot/SnapshotFile.h"

#include "snapshot/OutputFile.h"
#include "snapshot/PngWriter.h"

bool saveSnapshotFile(const char* fileName, unsigned char* pixels, int width, int height,
                      const char* view, std::string* error) {
    OutputFile file(fileName, OutputFile::Existing::keepReadOnly);
    if (file.open() && writeSnapshotPng(file.stream(), fileName, pixels, width, height, view) &&
        file.commit())
        return true;
    // A failed encoding stops before the file's close, where the file
    // itself would have learned of a failed write.
    if (error)
        *error = file.error().empty() ? std::string("cannot write ") + fileName : file.error();
    return false;
}
