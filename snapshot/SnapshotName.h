// The numbering and file names of the viewer's snapshots.
#pragma once

// The request counter: the first snapshot of a run is number 1, and a request
// that fails still uses up its number.
extern int snapshotCounter;

// "snap_<width>_x_<height>_<number>.png", the sizes padded to three digits.
void snapshotFileName(char* name, int size, int width, int height, int number);
