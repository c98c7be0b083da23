// The table of gradient formats: each known by its extension in any case, every other file the last one's, and every reader's refusals alike.
#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/GradientText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Changes ASCII letters only and ignores the locale; digits and dots pass through unchanged.
std::string upperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST(GradientFormatTable, EachExtensionOnceAndTheFormatOfEveryOtherFileLast) {
    const std::vector<const GradientFormat*>& formats = gradientFormats();
    // An assertion, because the checks below depend on there being a last entry.
    ASSERT_FALSE(formats.empty());
    std::set<std::string> extensions;
    for (std::size_t k = 0; k < formats.size(); ++k) {
        const GradientFormat& f = *formats[k];
        ASSERT_NE(f.read, nullptr);
        EXPECT_NE(std::string(f.summary), "");
        // The null extension marks the fallback. Anywhere but at the end, it would stop the loop's
        // later checks from having an extension to look at.
        if (k + 1 == formats.size()) {
            EXPECT_EQ(f.extension, nullptr) << "the last is the format of every other file";
            continue;
        }
        ASSERT_NE(f.extension, nullptr) << "only the last may take every other file";
        const std::string e = f.extension;
        // insert reports false in second when the extension is already there, so two formats
        // cannot claim the same files.
        EXPECT_TRUE(extensions.insert(e).second) << e << " twice";
        EXPECT_FALSE(e.empty());
        // Extensions are stored without their dot: "ggr", not ".ggr".
        EXPECT_EQ(e.find('.'), std::string::npos) << e;
        for (char c : e)
            EXPECT_FALSE(c >= 'A' && c <= 'Z') << e << ": compared in lower case";
    }
}

TEST(GradientFormatTable, AFileIsKnownByItsExtensionInAnyCase) {
    const GradientFormat& other = *gradientFormats().back();
    for (const GradientFormat* f : gradientFormats()) {
        if (!f->extension)
            continue;
        const std::string e = f->extension;
        SCOPED_TRACE(e);
        for (const std::string& path :
             {"a." + e, "dir.x/Name." + upperCase(e), "C:\\views\\deep." + e, "two.dots." + e})
            EXPECT_EQ(&gradientFormatOf(path), f) << path;
        // Near misses for "ggr": the bare word, the extension on a folder, one followed by .txt, a
        // name without the dot, and the longer ".ggrx". Each must fall through to the last format.
        for (const std::string& path :
             {e, "a." + e + "/name", "a." + e + ".txt", "a" + e, "." + e + "x"})
            EXPECT_EQ(&gradientFormatOf(path), &other) << path;
    }
}

// Nothing, a file of junk, and one too large: each format refuses them in
// one line and leaves the gradient as it was.
TEST(GradientFormatTable, EveryReaderRefusesInOneLineAndKeepsTheGradient) {
    // The third text is one byte over the size limit and made only of line ends, so no single line
    // is too long.
    const std::string texts[] = {"", "\x01\x02 junk \xff\n",
                                 std::string(maxGradientTextBytes + 1, '\n')};
    for (const GradientFormat* f : gradientFormats())
        for (const std::string& text : texts) {
            // Adds the format's summary to a failure, since the loop runs the same texts through
            // each reader.
            SCOPED_TRACE(f->summary);
            Gradient gradient = Gradient::throughStops("before", {{0.0, {1.0f, 1.0f, 1.0f}}});
            std::string error;
            EXPECT_FALSE(parseGradient(text, *f, "bad", gradient, error)) << text.size();
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            EXPECT_EQ(gradient.name(), "before");
        }
}

} // namespace
