// The viewer's command line as a table: what each list of arguments gives,
// the help, full screen or not and the window's size, or a refusal in one line.
#include "app/Window.h"
#include "tests/app/ParsedArguments.h"
#include "tool/ViewText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Whether the arguments the scan leaves ask for full screen.
bool fullScreenAsked(const Parsed& p) {
    // A copy, since p is const and argv needs mutable pointers; it must stay alive and unresized
    // while argv points into its strings.
    std::vector<std::string> rest = p.rest;
    std::vector<char*> argv;
    for (std::string& a : rest)
        argv.push_back(a.data());
    // Ends the list with a null pointer as main's argv does, while the count passed on leaves it
    // out: for "fractal-viewer" and "-s" the count is 2 and argv holds 3 entries.
    argv.push_back(nullptr);
    return scanCommandLine(static_cast<int>(rest.size()), argv.data());
}

// One row: the arguments without the program name, and what they must give. Where help is true the
// remaining fields are not compared.
struct Case {
    std::vector<std::string> args;
    bool help, fullScreen;
    int width, height; // 0: not given
};

// The '-' and the 's' must stand in the same argument, so "x", "-f", "s" stays windowed; "-help"
// has no 's' and is not the help option either. The sizes 1 and 1000000 are the two ends of the
// accepted range.
const Case accepted[] = {
    {{}, false, false, 0, 0},
    {{"--help"}, true, false, 0, 0},
    {{"-h"}, true, false, 0, 0},
    // The help ends the scan: what follows it is not looked at.
    {{"--zoom=5", "--help", "--no-such-option"}, true, false, 0, 0},
    {{"--fullscreen"}, false, true, 0, 0},
    {{"--full-screen"}, false, true, 0, 0},
    // Short arguments keep the old rule: a '-' and an 's' anywhere.
    {{"-s"}, false, true, 0, 0},
    {{"-fs"}, false, true, 0, 0},
    {{"-S"}, false, true, 0, 0},
    {{"-fullscreen"}, false, true, 0, 0},
    {{"x", "-f", "s"}, false, false, 0, 0},
    {{"-help"}, false, false, 0, 0},
    {{"--width=640", "--height", "480"}, false, false, 640, 480},
    {{"--width", "1"}, false, false, 1, 0},
    {{"--height=1000000"}, false, false, 0, 1000000},
    {{"--width=+512"}, false, false, 512, 0},
    {{"--full-screen", "--width=512", "--height=384", "--zoom=2"}, false, true, 512, 384},
};

TEST(CommandLine, EachAcceptedListGivesItsStart) {
    for (const Case& c : accepted) {
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        const Parsed p = parse(c.args);
        // A failed assertion leaves the whole test, so the rows after it are not tried.
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.help, c.help);
        if (c.help)
            continue;
        // Full screen is decided in a second step, by scanCommandLine on the arguments that parse
        // left over.
        EXPECT_EQ(fullScreenAsked(p), c.fullScreen);
        EXPECT_EQ(p.windowWidth, c.width);
        EXPECT_EQ(p.windowHeight, c.height);
    }
}

TEST(CommandLine, WindowSizesAreNotViewOptions) {
    const Parsed sized = parse({"--width=640", "--height=480"});
    ASSERT_TRUE(sized.ok) << sized.error;
    // Sizes alone leave `given` false; it takes a view option such as --zoom to set it, as the
    // second list shows.
    EXPECT_FALSE(sized.given);
    // Both size options are taken out of the list, which leaves just the program name that the
    // arguments above do not include.
    EXPECT_EQ(sized.rest, std::vector<std::string>{"fractal-viewer"});
    const Parsed both = parse({"--width=640", "--zoom=2"});
    ASSERT_TRUE(both.ok) << both.error;
    EXPECT_TRUE(both.given);
    EXPECT_EQ(both.view.zoom, "2");
}

// Its window's size with the rest: fractal-viewer in place of fractal-render
// opens the picture as it was taken.
TEST(CommandLine, ASnapshotsViewTextOpensAtItsWindowSize) {
    RenderRequest snapshot;
    snapshot.view.centerX = "-0.75";
    snapshot.view.centerY = "0.1";
    snapshot.view.viewWidth = "0.5";
    snapshot.width = 644;
    snapshot.height = 480;
    // Splitting at white space stands in for the shell, so this holds only while no word of the
    // command needs quoting.
    std::istringstream text(viewCommand(snapshot));
    std::vector<std::string> words;
    for (std::string word; text >> word;)
        words.push_back(word);
    // at() throws on an empty command, which fails the test instead of reading past the end.
    ASSERT_EQ(words.at(0), "fractal-render");
    // The program name is dropped because parse expects the arguments alone.
    const Parsed p = parse(std::vector<std::string>(words.begin() + 1, words.end()));
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.given);
    EXPECT_EQ(p.view.centerX, "-0.75");
    EXPECT_EQ(p.windowWidth, 644);
    EXPECT_EQ(p.windowHeight, 480);
}

// The whole message is compared. A number too long for any integer type counts as out of range,
// not as malformed, and the line break inside "6\n40" is shown as '?', which keeps the message on
// one line.
TEST(CommandLine, EachRefusalSaysWhyInOneLine) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } refused[] = {
        // A mistyped long option is refused, not taken for full screen.
        {{"--fulscreen"}, "unknown option '--fulscreen'"},
        {{"--view-widths=2"}, "unknown option '--view-widths'"},
        {{"--s"}, "unknown option '--s'"},
        {{"--no-such-option", "--help"}, "unknown option '--no-such-option'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--fullscreen=1"}, "option '--fullscreen' takes no value"},
        {{"--full-screen=no"}, "option '--full-screen' takes no value"},
        {{"--width=0"}, "--width: '0' is out of range 1 to 1000000"},
        {{"--height=1000001"}, "--height: '1000001' is out of range 1 to 1000000"},
        {{"--width=-640"}, "--width: '-640' is out of range 1 to 1000000"},
        {{"--width=99999999999999999999"},
         "--width: '99999999999999999999' is out of range 1 to 1000000"},
        {{"--width=640px"}, "--width: '640px' is not a whole number"},
        {{"--height=4.5"}, "--height: '4.5' is not a whole number"},
        {{"--width="}, "--width: '' is not a whole number"},
        {{"--width=6\n40"}, "--width: '6?40' is not a whole number"},
        {{"--height"}, "option '--height' needs a value"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args[0]);
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok);
        // An unknown option ahead of --help is refused before the help is reached; in the accepted
        // table --help comes first and hides the unknown one.
        EXPECT_FALSE(p.help);
        EXPECT_EQ(p.error, c.error);
    }
}

// The smaller of the two ratios of screen to window scales both sides, and a window that fits is
// not enlarged. For 1920 x 1080 on 1280 x 1024 the ratios are 0.667 and 0.948, so the result is
// 1280 x 720. A side that would shrink below one pixel stays at 1, as for 1000000 x 1.
TEST(CommandLine, AWindowLargerThanTheScreenKeepsItsShape) {
    const struct {
        FrameSize asked, screen, fitted;
    } cases[] = {
        {{800, 600}, {1280, 1024}, {800, 600}},
        {{1280, 1024}, {1280, 1024}, {1280, 1024}},
        {{1920, 1080}, {1280, 1024}, {1280, 720}},
        {{1024, 2048}, {1280, 1024}, {512, 1024}},
        {{16384, 16384}, {1280, 1024}, {1024, 1024}},
        {{1000000, 1}, {1280, 1024}, {1280, 1}},
        {{1, 1000000}, {1280, 1024}, {1, 1024}},
        // A toolkit that knows no screen leaves the size alone.
        {{4096, 4096}, {0, 0}, {4096, 4096}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width << " x " << c.asked.height << " on "
                                        << c.screen.width << " x " << c.screen.height);
        const FrameSize fitted = fittedToScreen(c.asked, c.screen);
        EXPECT_EQ(fitted.width, c.fitted.width);
        EXPECT_EQ(fitted.height, c.fitted.height);
    }
}

} // namespace
