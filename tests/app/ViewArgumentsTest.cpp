// The viewer's command line: the renderer's view options taken out, the rest left for the toolkit and the full-screen rule.
#include "app/ViewArguments.h"
#include "tests/app/ParsedArguments.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ViewArguments, ViewOptionsAreTakenAndTheRestStays) {
    // Values come both joined by = and as a separate argument, so a taken option must remove one
    // or two entries from argv. The single-dash -s and -display :1 are not view options and must
    // stay, in order.
    const Parsed p = parse({"-s", "--center-x=-0.75", "--center-y", "0.1", "-display", ":1",
                            "--zoom=1e50", "--mode=3", "--palette", "2", "--iterations=9000",
                            "--julia=0.25,-0.5", "--width=1024", "--height", "768"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.given);
    EXPECT_EQ(p.rest, (std::vector<std::string>{"fractal-viewer", "-s", "-display", ":1"}));
    // The coordinates and the zoom are compared as text: the view keeps the digits as typed and
    // does not round them to a double.
    EXPECT_EQ(p.view.centerX, "-0.75");
    EXPECT_EQ(p.view.centerY, "0.1");
    EXPECT_EQ(p.view.zoom, "1e50");
    // Zoom and view width are two ways to give the same size, so giving the zoom leaves the width
    // empty.
    EXPECT_TRUE(p.view.viewWidth.empty());
    EXPECT_EQ(p.view.colourMode, 3);
    EXPECT_EQ(p.view.paletteIndex, 2);
    EXPECT_EQ(p.view.fixedIterations, 9000);
    EXPECT_TRUE(p.view.juliaMode);
    EXPECT_EQ(p.view.juliaY, "-0.5");

    const Parsed none = parse({"-fullscreen", "x"});
    ASSERT_TRUE(none.ok);
    EXPECT_FALSE(none.given);
    // Three entries are the program name and the two arguments, none of them taken.
    EXPECT_EQ(none.rest.size(), 3u);
}

TEST(ViewArguments, ALocationFileGivesWhatTheOptionsDoNot) {
    const std::string path = testing::TempDir() + "view_arguments_location.txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("real = -1.25\nimag = 0.5\nzoom = 2E20\niterations = 5000\n", f);
    // Closing writes out the buffered text, so this has to come before parse opens the file.
    std::fclose(f);
    // The option stands before the location here, yet its 0.25 must still beat the file's imag of
    // 0.5: precedence does not depend on the order of arguments.
    const Parsed p = parse({"--center-y=0.25", "--location=" + path});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.view.centerX, "-1.25");
    EXPECT_EQ(p.view.centerY, "0.25");
    EXPECT_EQ(p.view.zoom, "2E20");
    EXPECT_EQ(p.view.fixedIterations, 5000);
    std::remove(path.c_str());
}

TEST(ViewArguments, BadOptionsGetOneLine) {
    // A null error means the wording is left open, and only the refusal and a single non-empty
    // line are checked. The last row has a line break inside the option name, which the message
    // must show as '?' to stay on one line.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--fulscreen"}, "unknown option '--fulscreen'"},
        {{"--mode"}, "option '--mode' needs a value"},
        {{"--mode=8"}, "--mode: '8' is out of range 0 to 7"},
        {{"--center-x=1.2.3"}, "--center-x: '1.2.3' is not a number"},
        {{"--zoom=0"}, nullptr},
        {{"--location=/no/such/file"}, nullptr},
        {{"--bad\nname=1"}, "unknown option '--bad?name'"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args[0];
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << p.error;
        EXPECT_FALSE(p.error.empty()) << c.args[0];
        if (c.error) {
            EXPECT_EQ(p.error, c.error);
        }
    }
}

} // namespace
