// Writing an RGB image as a snapshot PNG file.
#pragma once

// The request counter: the first snapshot of a run is number 1, and a request
// that fails still uses up its number.
extern int snapshotCounter;

// "snap_<width>_x_<height>_<number>.png", the sizes padded to three digits.
void snapshotFileName(char* name, int size, int width, int height, int number);

// Writes width x height RGB pixels given bottom row first (as GL reads them
// back) as an 8-bit RGB PNG, top row first, with the Title, Author and
// compressed Description texts. Returns false when any step failed.
bool writeSnapshotPng(const char* fileName, unsigned char* pixels, int width, int height);
