// The snapshot's file name for every window size and request number.
#include "snapshot/SnapshotName.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct NameCase {
    int width, height, number;
    const char* name;
};

const NameCase nameCases[] = {
    {800, 600, 1, "snap_800_x_600_1.png"},
    {800, 600, 2, "snap_800_x_600_2.png"},
    {804, 600, 1, "snap_804_x_600_1.png"},
    {96, 64, 3, "snap_096_x_064_3.png"},
    {4, 1, 10, "snap_004_x_001_10.png"},
    {1280, 1024, 12, "snap_1280_x_1024_12.png"},
    // The longest possible name, 46 characters, still fits the 64 bytes.
    {INT_MIN, INT_MIN, INT_MIN, "snap_-2147483648_x_-2147483648_-2147483648.png"},
};

TEST(SnapshotFileName, SizesArePaddedToThreeDigitsAndNeverCut) {
    for (const NameCase& c : nameCases) {
        char name[64];
        snapshotFileName(name, sizeof name, c.width, c.height, c.number);
        EXPECT_STREQ(name, c.name);
    }
}

} // namespace
