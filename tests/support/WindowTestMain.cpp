// Test main for tests that need the viewer's window.
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testwindow::open(&argc, argv, 1000);
    return RUN_ALL_TESTS();
}
