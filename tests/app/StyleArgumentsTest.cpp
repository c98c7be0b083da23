// The viewer's command line in a named colouring: the style's options and a location's style reach the view, and a gradient it cannot read stops it before a window opens.
#include "app/ViewArguments.h"
#include "tests/app/ParsedArguments.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(StyleArguments, TheStylesOptionsReachTheView) {
    const Parsed p = parse({"--colouring=relief", "--gradient=ember", "--density=0.5",
                            "--offset=0.25", "--light=60,30", "--interior=#102030"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.given);
    const ColourStyle& s = p.view.style;
    EXPECT_EQ(s.colouring, "relief");
    EXPECT_EQ(s.gradient, "ember");
    // Exact comparison is fine here: 0.5, 0.25, 60 and 30 all have exact binary values.
    EXPECT_EQ(s.density, 0.5);
    EXPECT_EQ(s.offset, 0.25);
    EXPECT_EQ(s.lightAngle, 60.0);
    EXPECT_EQ(s.lightElevation, 30.0);
    // The last byte of #102030 is 0x30, so index 2 also checks that the bytes are stored in the
    // order written.
    EXPECT_EQ(s.interior[2], 0x30);
}

TEST(StyleArguments, ALocationsStyleReachesTheViewUnderTheOptions) {
    ScratchDir dir;
    const std::string file = dir.path() + "/styled.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before parse reads it.
    std::ofstream(file) << "real = -0.75\nimag = 0.1\nzoom = 100\n"
                           "colouring = distance\ngradient = ocean\noffset = 0.5\n";
    // Both sources give a gradient, and the option must win over the file's ocean although it
    // comes later. Colouring and offset have no option here, so they must come from the file.
    const Parsed p = parse({"--location=" + file, "--gradient=aurora"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.view.style.colouring, "distance");
    EXPECT_EQ(p.view.style.gradient, "aurora");
    EXPECT_EQ(p.view.style.offset, 0.5);
}

TEST(StyleArguments, AGradientFileThatCannotBeReadIsRefused) {
    ScratchDir dir;
    const std::string broken = dir.path() + "/broken.ggr";
    // This file exists and starts properly but its segment count is no number, so it tests a parse
    // failure, while absent.ggr tests a failure to open.
    std::ofstream(broken) << "GIMP Gradient\nNumber of segments: x\n";
    for (const std::string& gradient : {dir.path() + "/absent.ggr", broken}) {
        SCOPED_TRACE(gradient);
        const Parsed p = parse({"--colouring=smooth", "--gradient=" + gradient});
        EXPECT_FALSE(p.ok);
        // The message must name the offending path and stay on one line.
        EXPECT_NE(p.error.find(gradient), std::string::npos) << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
    }
}

} // namespace
