// The numbering and file names of the viewer's snapshots.
#include "snapshot/SnapshotName.h"

#include <cstddef>
#include <cstdio>

int snapshotCounter = 0;

void snapshotFileName(char* name, int size, int width, int height, int number) {
    std::snprintf(name, static_cast<size_t>(size), "snap_%03d_x_%03d_%d.png", width, height,
                  number);
}
