// Putting a snapshot on disk so that a failed write never leaves a broken file under its name.
#include "snapshot/SnapshotFile.h"

#include "snapshot/OutputFile.h"
#include "snapshot/PngWriter.h"

bool saveSnapshotFile(const char* fileName, unsigned char* pixels, int width, int height,
                      const char* view) {
    // The viewer shows no message, so why a request failed goes unread.
    OutputFile file(fileName, OutputFile::Existing::keepReadOnly);
    return file.open() && writeSnapshotPng(file.stream(), fileName, pixels, width, height, view) &&
           file.commit();
}
