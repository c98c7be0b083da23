// .kfr files as locations: recognised by their keys, their view and Colors taken, everything else ignored, each fault one line.
#include "tests/tool/RunTool.h"
#include "fractal/colouring/GradientFiles.h"
#include "tool/LocationFile.h"
#include "tool/Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the CRLF and LF ends just as the cases spell them on every platform. The
// stream closes on return, so the text is in the file before a reader opens it.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// As a community program writes one: CRLF ends, keys this reader has no
// use for among those it reads.
const std::string deepSpot = "Re: -1.7498005773013220784012336349762\r\n"
                             "Im: -0.0000000000262509424987357890001\r\n"
                             "Zoom: 5.12E27\r\n"
                             "Iterations: 23000\r\n"
                             "IterDiv: 0.010000\r\n"
                             "ColorMethod: 7\r\n"
                             "FractalType: 0\r\n"
                             "Power: 2\r\n"
                             "Colors: 0,0,255,255,255,255,0,128,0,\r\n"
                             "Smooth: 1\r\n";

// GoogleTest builds a new fixture for each test, so each has its own OutputDir and the file names
// used by one cannot meet those of another.
class KfrLocation : public testing::Test {
protected:
    OutputDir dir;

    // Goes through a real file because its name counts as well as its text: a .kfr ending has a
    // part in how it is recognised and in whether its colours are taken. The option name passed
    // here is what an error begins with.
    bool read(const std::string& name, const std::string& text, Location& location,
              std::string& error) {
        writeFile(dir.path(name), text);
        return readLocationFile("--location", dir.path(name), location, error);
    }
};

TEST_F(KfrLocation, GoodFilesGiveTheirViewDigitForDigit) {
    // `iterations` is 0 where the file sets no limit, and `colours` says whether the file is also
    // to become the view's gradient.
    struct Case {
        const char* name;
        std::string file, text;
        std::string real, imag, zoom;
        long long iterations;
        bool colours;
    };
    const Case cases[] = {
        {"a full file", "spot.kfr", deepSpot, "-1.7498005773013220784012336349762",
         "-0.0000000000262509424987357890001", "5.12E27", 23000, true},
        // Recognised by its keys whatever its name; the gradient reader
        // knows a .kfr by name, so the palette modes stay.
        {"by its keys alone", "spot.txt", deepSpot, "-1.7498005773013220784012336349762",
         "-0.0000000000262509424987357890001", "5.12E27", 23000, false},
        {"the view's keys alone, in any order, LF ends", "bare.kfr",
         "Zoom: 1\nIm: 0.1\nRe: -0.75\n", "-0.75", "0.1", "1", 0, false},
        {"a byte-order mark, blanks and lines of no key", "marked.kfr",
         "\xEF\xBB\xBFRe:   0.25  \r\n\r\nsome note\r\nIm:\t0\r\nZoom: 4e2\r\n", "0.25", "0", "4e2",
         0, false},
        {"a .KFR named in capitals", "SPOT.KFR", deepSpot, "-1.7498005773013220784012336349762",
         "-0.0000000000262509424987357890001", "5.12E27", 23000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Location for each case, so that a field the reader fails to set cannot pass on
        // what the case before left in it.
        Location location;
        std::string error;
        ASSERT_TRUE(read(c.file, c.text, location, error)) << error;
        // Compared as text, since a double keeps only about 17 significant digits and the centre
        // in deepSpot has 32; a reader that went through a double would lose the place.
        EXPECT_EQ(location.view.centerX, c.real);
        EXPECT_EQ(location.view.centerY, c.imag);
        EXPECT_EQ(location.view.zoom, c.zoom);
        // A .kfr gives its size as a zoom, so the width, the other way to state it, must stay
        // empty.
        EXPECT_TRUE(location.view.viewWidth.empty());
        EXPECT_EQ(location.view.fixedIterations, c.iterations);
        EXPECT_FALSE(location.given.juliaMode);
        // With colours taken, the gradient is the path of the .kfr itself, to be read again by the
        // gradient reader. The same text as spot.txt leaves both fields empty.
        EXPECT_EQ(location.view.style.colouring, c.colours ? "smooth" : "");
        EXPECT_EQ(location.view.style.gradient, c.colours ? dir.path(c.file) : "");
    }
}

TEST_F(KfrLocation, BadFilesAreRefusedInOneLineNamingTheFault) {
    // `message` is only a piece of the error that must appear; the option and path in front of it
    // are checked apart, for every case alike.
    struct Case {
        const char* name;
        std::string file, text, message;
    };
    // Missing keys are named together in one message, and a fault in a value gives its line,
    // counted from 1. The empty d.kfr can be known by its name alone, while b.txt has only its
    // keys to go by. A limit of 1.5 is refused rather than rounded.
    const Case cases[] = {
        {"no centre", "a.kfr", "Zoom: 1e10\r\nIterations: 500\r\n", "no Re, Im: "},
        {"no Im", "b.txt", "Re: 0.25\nZoom: 2\n", "no Im: "},
        {"no Zoom", "c.kfr", "Re: 0.25\nIm: 0\n", "no Zoom: "},
        {"an empty .kfr", "d.kfr", "", "no Re, Im, Zoom: "},
        {"a word for Re", "e.kfr", "Re: minus one\nIm: 0\nZoom: 1\n", "line 1: 'Re' is not"},
        {"a zero zoom", "f.kfr", "Re: 0\nIm: 0\nZoom: 0\n", "line 3: 'Zoom' must be above 0"},
        {"Re twice", "g.kfr", "Re: 0\nIm: 0\nRe: 1\nZoom: 1\n", "line 3: 'Re' given twice"},
        {"no whole limit", "h.kfr", "Re: 0\nIm: 0\nZoom: 1\nIterations: 1.5\n",
         "line 4: 'Iterations' is not"},
        {"a limit beyond ours", "i.kfr", "Re: 0\nIm: 0\nZoom: 1\nIterations: 2000000000\n",
         "iterations 2000000000 is out of range"},
        {"another formula", "j.kfr", "Re: 0\nIm: 0\nZoom: 1\nFractalType: 4\n",
         "line 4: 'FractalType' is 4"},
        {"another power", "k.kfr", "Re: 0\nIm: 0\nZoom: 1\nPower: 3\n", "line 4: 'Power' is 3"},
        {"a centre beyond the engine's numbers", "l.kfr", "Re: 1e999999999\nIm: 0\nZoom: 1\n",
         "real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location location;
        std::string error;
        ASSERT_FALSE(read(c.file, c.text, location, error));
        // The error must start with the option and the file, so that a user who gave several can
        // tell which one is at fault.
        EXPECT_EQ(error.rfind("--location: " + dir.path(c.file) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Our own files stay ours: a colon in a comment or a value does not make
// one a .kfr.
TEST_F(KfrLocation, OurOwnFilesAreNotTakenForOne) {
    Location location;
    std::string error;
    // The colon here stands in a comment, and the values follow equals signs, so the file is read
    // as the program's own kind and its centre arrives as text.
    ASSERT_TRUE(read("ours.txt", "# note: a minibrot\nreal = -1.75\nimag = 0\nzoom = 1e5\n",
                     location, error))
        << error;
    EXPECT_EQ(location.view.centerX, "-1.75");
    ASSERT_FALSE(read("typo.txt", "real: -1.75\n", location, error));
    EXPECT_NE(error.find("no Re"), std::string::npos) << error;
}

// Both programs read it through --location; the command line stands over
// it, and the Colors reach the gradient that is drawn.
TEST_F(KfrLocation, BothProgramsTakeItAndItsColours) {
    const std::string path = dir.path("spot.kfr");
    writeFile(path, deepSpot);
    ViewOptions viewer;
    bool known = false;
    std::string error;
    // The location goes in first and the limit after it, as on a command line; view() then gives
    // the two combined.
    ASSERT_TRUE(viewer.apply("location", path.c_str(), known, error)) << error;
    ASSERT_TRUE(viewer.apply("iterations", "9000", known, error)) << error;
    PreciseView view;
    ASSERT_TRUE(viewer.view(view, error)) << error;
    EXPECT_EQ(view.centerX, "-1.7498005773013220784012336349762");
    EXPECT_EQ(view.zoom, "5.12E27");
    // The 9000 given as an option wins over the file's 23000, while the centre and zoom still come
    // from the file.
    EXPECT_EQ(view.fixedIterations, 9000);
    EXPECT_EQ(view.style.colouring, "smooth");
    // The style holds just a path, so loading it shows that the Colors line of the .kfr can really
    // be read as a gradient.
    Gradient gradient;
    ASSERT_TRUE(loadGradient(view.style.gradient, gradient, error)) << error;

    // The small image and the limit of 300 in place of 23000 keep this deep view quick. Only the
    // exit status is checked, not the picture.
    const ToolRun run = runTool({"--location=" + path, "--width=16", "--height=12",
                                 "--iterations=300", "--output=" + dir.path("spot.png")});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The same kind of fault through the renderer itself: it must end with status 2 and name both
    // missing keys on standard error.
    writeFile(dir.path("nocentre.kfr"), "Zoom: 1e10\r\nIterations: 500\r\n");
    const ToolRun bad = runTool({"--location=" + dir.path("nocentre.kfr")});
    EXPECT_EQ(bad.exitStatus, 2);
    EXPECT_NE(bad.standardError.find("no Re, Im"), std::string::npos) << bad.standardError;
    // The first newline must also be the last character, so the message is exactly one line: in 80
    // characters it has to stand at index 79.
    EXPECT_EQ(bad.standardError.find('\n'), bad.standardError.size() - 1) << bad.standardError;
}

} // namespace
