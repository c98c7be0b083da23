// The viewer's command line from the outside: --help and a bad size end the
// program before any window, where no display could open one.
#include "tests/e2e/Process.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// With an empty DISPLAY the toolkit could open no window: the program must
// end before it tries.
const ChildSetup noDisplay{{{"DISPLAY", ""}}, "", ""};

TEST(Arguments, HelpPrintsTheUsageAndExitsWithStatus0) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const CommandResult r = runCommand({FRACTAL_VIEWER_PATH, option}, noDisplay, 30.0);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output.rfind("Usage: fractal-viewer", 0), 0u) << r.output;
        for (const char* text : {"--fullscreen", "--full-screen", "--width=PX", "--location=FILE",
                                 "7  distance estimate", "0 grey, 1 HSV, 2 RGB", "Page Up"})
            EXPECT_NE(r.output.find(text), std::string::npos) << text;
    }
}

TEST(Arguments, ABadWindowSizeEndsWithStatus2) {
    for (const char* option : {"--width=0", "--height=tall", "--height"}) {
        SCOPED_TRACE(option);
        const CommandResult r = runCommand({FRACTAL_VIEWER_PATH, option}, noDisplay, 30.0);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.output, "");
    }
}

} // namespace
} // namespace e2e
