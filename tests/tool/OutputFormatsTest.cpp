// The table of output formats against what reads it: the names that ask for each, and the messages that name them.
#include "tests/tool/ParsedOptions.h"
#include "tool/Options.h"
#include "tool/OutputFormats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the output format table from three sides: names looked up with outputFormatOf, the rows
// walked through outputFormats(), and the error texts that parsing a command line gives. The
// message tests go through refusalOf, which turns a parse into one string: the error text, or
// "(accepted)" for any outcome other than an error, so refusals and acceptances can share one
// table of expected strings. Nothing is rendered or written here. Tests that loop over the table
// cover a new row by themselves, while those with literal names and messages have to be extended
// by hand.
std::string refusalOf(const std::vector<std::string>& args) {
    const Parsed p = parse(args);
    return p.outcome == ParseOutcome::error ? p.error : "(accepted)";
}

// Works on its own copy, so the caller's name stays as it was. The cast to unsigned char is needed
// because std::toupper is undefined for negative values other than EOF.
std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only the last component of a path counts, with both slash and backslash ending a directory:
// "dir.exr/a.png" is a png, and "dir.png/picture" has no format although a dot occurs in it.
TEST(OutputFormats, ANameAsksForTheFormatOfItsLastExtension) {
    struct Case {
        const char* name;
        const char* extension; // null: no format
    } cases[] = {
        {"a.png", "png"},
        {"A.PNG", "png"},
        {"x.Exr", "exr"},
        {"x.EXR", "exr"},
        {"dir/a.exr", "exr"},
        {"dir.exr/a.png", "png"},
        {"dir\\a.exr", "exr"},
        {"a.png.exr", "exr"},
        {"a.exr.png", "png"},
        {"-", "png"},
        {".png", "png"},
        {"a.jpg", nullptr},
        {"picture", nullptr},
        {"a.png.jpg", nullptr},
        {"a.pngx", nullptr},
        {"a.", nullptr},
        {"", nullptr},
        {"/dev/null", nullptr},
        {"dir.png/picture", nullptr},
        {"dir.png\\picture", nullptr},
    };
    for (const Case& c : cases) {
        const OutputFormat* format = outputFormatOf(c.name);
        // The std::string operands make this a comparison of text, not of pointers, and let a
        // missing format on either side read as "(none)" instead of dereferencing null.
        EXPECT_EQ(format ? format->extension : std::string("(none)"),
                  c.extension ? c.extension : std::string("(none)"))
            << c.name;
    }
}

// A row the parser cannot reach, or two rows one name reaches, would pass
// every test that names only the formats of today.
TEST(OutputFormats, EveryRowIsAskedForByItsExtensionAlone) {
    // insert().second is false for an extension already seen, which is how two rows sharing one
    // are caught.
    std::set<std::string> extensions;
    for (const OutputFormat& format : outputFormats()) {
        EXPECT_TRUE(extensions.insert(format.extension).second) << format.extension;
        const std::string name = std::string("dir.x/picture.") + format.extension;
        // Compares addresses, so the lookup must return the table's own row; the loop variable has
        // to stay a reference, since a copy would never match.
        EXPECT_EQ(outputFormatOf(name), &format) << name;
        EXPECT_EQ(outputFormatOf(upper(name)), &format) << upper(name);
    }
    EXPECT_TRUE(streamingFormat().streams);
    EXPECT_EQ(outputFormatOf("-"), &streamingFormat());
    EXPECT_TRUE(streamingFormat().supported()) << "standard output must always be writable";
}

// The messages read as they did before there was a table, byte for byte.
TEST(OutputFormats, RefusalsNameTheFormatsExactly) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--output=a.jpg"},
         "--output: 'a.jpg' is neither a .png nor an .exr file: give FILE.png, FILE.exr, or - "
         "for a PNG on standard output"},
        {{"--output=dir.png/picture"},
         "--output: 'dir.png/picture' is neither a .png nor an .exr file: give FILE.png, "
         "FILE.exr, or - for a PNG on standard output"},
        {{"--exr-channels=N", "--output=-"},
         "--exr-channels: an EXR needs a file to seek in, not standard output; give "
         "--output=FILE.exr"},
        {{"--exr-channels=N", "--output=a.png"},
         "--exr-channels is for an EXR output (--output=FILE.exr)"},
        {{"--exr-channels=N", "--output=/dev/null"},
         "--exr-channels is for an EXR output (--output=FILE.exr)"},
        {{"--png-depth=16", "--output=a.EXR"}, "--png-depth is for a PNG output, not 'a.EXR'"},
        {{"--supersample=2", "--indexes=a.idx"},
         "--indexes goes with an 8-bit PNG of one sample a pixel; an EXR's N channel gives "
         "every pixel's count"},
        {{"--png-depth=16", "--indexes=a.idx"},
         "--indexes goes with an 8-bit PNG of one sample a pixel; an EXR's N channel gives "
         "every pixel's count"},
        {{"--output=a.exr", "--indexes=a.idx"},
         "--indexes goes with an 8-bit PNG of one sample a pixel; an EXR's N channel gives "
         "every pixel's count"},
        // What each format takes is accepted with it.
        {{"--png-depth=16", "--output=/dev/null"}, "(accepted)"},
        {{"--png-depth=16", "--output=-"}, "(accepted)"},
        {{"--indexes=a.idx", "--output=A.PNG"}, "(accepted)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusalOf(c.args), c.message) << c.args.front();
    // Kept out of the table above because the expected answer depends on whether this build
    // supports EXR.
    const std::string exr = refusalOf({"--output=a.exr", "--exr-channels=R,N"});
    if (exrSupported())
        EXPECT_EQ(exr, "(accepted)");
    else
        EXPECT_EQ(exr, "--output: 'a.exr': EXR files are not supported by this build");
}

// A new row must reach the message that lists the formats, in the order of
// the table.
TEST(OutputFormats, EveryRowIsListedWhereAnOutputIsRefused) {
    const std::string refusal = refusalOf({"--output=a.jpg"});
    // Both positions carry over from row to row, so each search starts where the previous row was
    // found and a row listed out of order is missed. After one miss the position is npos, and the
    // later rows fail too.
    std::size_t file = 0, given = 0;
    for (const OutputFormat& format : outputFormats()) {
        file = refusal.find(aFileOf(format), file);
        given = refusal.find(fileNamedFor(format) + ",", given);
        EXPECT_NE(file, std::string::npos) << format.name << " in: " << refusal;
        EXPECT_NE(given, std::string::npos) << format.name << " in: " << refusal;
    }
}

} // namespace
