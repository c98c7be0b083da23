// Putting a snapshot on disk so that a failed write never leaves a broken file under its name.
#pragma once

#include <string>

// Writes the image (bottom row first, as GL reads it back) to `fileName`, as
// an OutputFile writes any target: a file appears only once complete, a
// failed write leaves nothing behind, a link is written through and a device
// or FIFO is written directly. An existing file is replaced only where
// opening it for writing would be allowed, so a read-only file stays as it
// is, as does a directory of that name. Returns false when the snapshot did
// not reach its target, and then `error`, when given, is one line that
// names the file. `view`, when given, is the image's View text.
bool saveSnapshotFile(const char* fileName, unsigned char* pixels, int width, int height,
                      const char* view = nullptr, std::string* error = nullptr);
