// Putting a snapshot on disk so that a failed write never leaves a broken file under its name.
#pragma once

// Writes the image (bottom row first, as GL reads it back) to a temporary
// file beside `fileName` and moves it into place only once it is complete;
// a failed write removes the temporary. A file of that name is replaced only
// where opening it for writing would be allowed, so a read-only file or a
// directory of that name stays as it is. Returns false when nothing was put
// in place.
bool saveSnapshotFile(const char* fileName, unsigned char* pixels, int width, int height);
