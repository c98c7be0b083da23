// A zoom video's keyframes found damaged on disk: told, rendered again, and the run goes on.
#include "tests/tool/DamagedPng.h"
#include "tests/tool/RenderedPng.h"
#include "tests/tool/RunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Three zooms of a small frame, so that its four keyframes take no time.
const std::vector<std::string> keyframesKept = {
    "--center-x=-0.5", "--center-y=0.000001",  "--view-width=0.5", "--width=96",
    "--height=64",     "--seconds-per-zoom=1", "--fps=6",          "--keyframes=keys"};

std::vector<std::string> with(std::vector<std::string> args, const std::string& more) {
    args.push_back(more);
    return args;
}

// The reason in "fractal-render: NAME is damaged (REASON); rendering it
// again", or empty when the line is not that.
std::string damageReason(const std::string& line, const std::string& name) {
    const std::string before = "fractal-render: " + name + " is damaged (";
    const std::string after = "); rendering it again";
    if (line.size() <= before.size() + after.size() || line.rfind(before, 0) != 0 ||
        line.compare(line.size() - after.size(), after.size(), after) != 0)
        return "";
    return line.substr(before.size(), line.size() - before.size() - after.size());
}

enum class Harm { cutInHeader, cutInImageData, imageDataOverwritten };

struct Damage {
    const char* file;
    Harm harm;
    // The reader's own words for a file cut short; libpng's for data
    // overwritten depend on where the damage falls, so none is expected.
    const char* reason;
};

const Damage damages[] = {
    {"keys/keyframe_0000.png", Harm::cutInHeader, "unexpected end of file"},
    {"keys/keyframe_0001.png", Harm::cutInImageData, "unexpected end of file"},
    {"keys/keyframe_0002.png", Harm::imageDataOverwritten, nullptr},
};

void damage(const std::string& path, Harm harm) {
    switch (harm) {
    case Harm::cutInHeader:
        fs::resize_file(path, 40); // the signature, the header and a little
        break;
    case Harm::cutInImageData: fs::resize_file(path, fs::file_size(path) / 2); break;
    case Harm::imageDataOverwritten: ASSERT_TRUE(corruptImageData(path, 16)) << path; break;
    }
    ASSERT_FALSE(readRenderedPng(path).ok) << path << " is not damaged";
}

// Keyframes damaged as a failing disk or a bad copy leaves them: each is
// told on one line, rendered again as it was, and the frames are made.
TEST(DamagedKeyframes, AreToldAndRenderedAgain) {
    OutputDir dir;
    ToolRunOptions options;
    options.workingDirectory = dir.root();
    const ToolRun first = runTool(with(keyframesKept, "--keyframes-only"), options);
    ASSERT_EQ(first.exitStatus, 0) << first.standardError;
    std::vector<RenderedPng> originals;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.file);
        originals.push_back(readRenderedPng(dir.path(d.file)));
        ASSERT_TRUE(originals.back().ok);
        damage(dir.path(d.file), d.harm);
    }

    const ToolRun run = runTool(with(keyframesKept, "--frames=frames"), options);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::istringstream lines(run.standardError);
    std::string line;
    for (std::size_t i = 0; i < std::size(damages); ++i) {
        SCOPED_TRACE(damages[i].file);
        ASSERT_TRUE(std::getline(lines, line)) << run.standardError;
        const std::string reason = damageReason(line, damages[i].file);
        EXPECT_FALSE(reason.empty()) << line;
        if (damages[i].reason) {
            EXPECT_EQ(reason, damages[i].reason) << line;
        }
        const RenderedPng again = readRenderedPng(dir.path(damages[i].file));
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(again.width, originals[i].width);
        EXPECT_EQ(again.height, originals[i].height);
        EXPECT_TRUE(again.rgb == originals[i].rgb);
    }
    ASSERT_TRUE(std::getline(lines, line)) << run.standardError;
    EXPECT_EQ(line.rfind("fractal-render: wrote frames (19 frames", 0), 0u) << line;
    EXPECT_NE(line.find("3 keyframes rendered, 1 reused"), std::string::npos) << line;
    EXPECT_FALSE(std::getline(lines, line)) << run.standardError;
    EXPECT_TRUE(fs::exists(dir.path("frames/frame_000018.png")));

    // Whole again, they are reused as they are, with nothing to tell.
    const ToolRun rerun = runTool(with(keyframesKept, "--keyframes-only"), options);
    ASSERT_EQ(rerun.exitStatus, 0) << rerun.standardError;
    EXPECT_EQ(rerun.standardError.find("damaged"), std::string::npos) << rerun.standardError;
    EXPECT_NE(rerun.standardError.find("0 keyframes rendered, 4 reused"), std::string::npos)
        << rerun.standardError;
}

} // namespace
