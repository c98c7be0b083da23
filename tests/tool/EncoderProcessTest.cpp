// The encoder's child process, run with small programs of the system's and with ffmpeg itself.
#include "tool/video/EncoderProcess.h"

#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void makeFile(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// Bytes that show a lost, repeated or reordered chunk: a counter, never
// repeating within 256 bytes and shifting every 256.
std::string patternOf(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    return bytes;
}

void expectOneLine(const std::string& error) {
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(error.find('\r'), std::string::npos) << error;
}

// Runs `script` in sh and writes nothing to it.
bool runScript(EncoderProcess& process, const std::string& script) {
    return process.start("sh", {"-c", script}) && process.finish();
}

// PATH set for the length of a test.
class PathSetting {
public:
    explicit PathSetting(const std::string& path) {
        if (const char* value = std::getenv("PATH"))
            saved = value;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathSetting() {
        if (saved)
            setenv("PATH", saved->c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    std::optional<std::string> saved;
};

TEST(EncoderProcess, BytesArriveIntactAndInOrder) {
    ScratchDir dir;
    EncoderProcess process;
    ASSERT_TRUE(process.start("sh", {"-c", "cat > received"})) << process.error();
    // Far more than a pipe holds, in chunks of uneven sizes, so that writes
    // block and resume part way.
    const std::string sent = patternOf(3 << 20);
    for (std::size_t at = 0, chunk = 1; at < sent.size(); at += chunk, chunk = chunk * 3 + 1)
        ASSERT_TRUE(process.write(sent.data() + at, std::min(chunk, sent.size() - at)))
            << process.error();
    ASSERT_TRUE(process.finish()) << process.error();
    const std::string received = contentsOf("received");
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent); // not printed: megabytes
}

// Each argument reaches the child as it was, however a shell would read it.
TEST(EncoderProcess, ArgumentsArriveOneByOneUninterpreted) {
    ScratchDir dir;
    const std::vector<std::string> awkward = {"two words",     "it's", "\"quoted\"", "$HOME",
                                              "`id`",          "a;b",  "*",          "",
                                              "back\\slash\\", "--",   "a > b",      "tab\there"};
    std::vector<std::string> args = {"-c", "printf '%s\\n' \"$@\" > arguments", "sh"};
    args.insert(args.end(), awkward.begin(), awkward.end());
    EncoderProcess process;
    ASSERT_TRUE(process.start("sh", args)) << process.error();
    ASSERT_TRUE(process.finish()) << process.error();
    std::istringstream lines(contentsOf("arguments"));
    std::vector<std::string> received;
    for (std::string line; std::getline(lines, line);)
        received.push_back(line);
    EXPECT_EQ(received, awkward);
}

// A failure names the program, how it ended and the last thing it said,
// in one line, however much it wrote before.
TEST(EncoderProcess, AFailureSaysHowTheChildEndedAndItsLastLine) {
    const std::string many = "head -c 100000 /dev/zero | tr '\\0' x >&2; ";
    const struct {
        std::string script;
        std::string ending;
        std::string lastLine; // "" when it said nothing
    } cases[] = {
        {"echo first >&2; echo 'the reason' >&2; echo >&2; exit 3", "sh exited with status 3",
         "the reason"},
        {"exit 1", "sh exited with status 1", ""},
        {"kill -TERM $$", "sh was killed by signal 15", ""},
        {"printf 'frame= 1\\rframe= 2\\rdisk full\\r\\n' >&2; exit 1", "sh exited with status 1",
         "disk full"},
        {many + "echo >&2; echo 'after much' >&2; exit 2", "sh exited with status 2", "after much"},
    };
    for (const auto& c : cases) {
        EncoderProcess process;
        EXPECT_FALSE(runScript(process, c.script)) << c.script;
        const std::string& error = process.error();
        expectOneLine(error);
        EXPECT_EQ(error.rfind(c.ending, 0), 0u) << error;
        if (c.lastLine.empty())
            EXPECT_EQ(error.find(':'), std::string::npos) << error;
        else
            EXPECT_EQ(error.substr(error.size() - c.lastLine.size() - 2), ": " + c.lastLine)
                << error;
    }
}

// Only the last few KiB of standard error are kept, even from one endless line.
TEST(EncoderProcess, AnEndlessLineOnStandardErrorIsCutShort) {
    EncoderProcess process;
    EXPECT_FALSE(runScript(process, "head -c 1000000 /dev/zero | tr '\\0' x >&2; exit 5"));
    expectOneLine(process.error());
    EXPECT_EQ(process.error().rfind("sh exited with status 5: xxxx", 0), 0u);
    EXPECT_GT(process.error().size(), 1000u);
    EXPECT_LT(process.error().size(), 10000u);
}

// A child that writes much to standard error before it reads anything
// would wait for us forever if nobody read it meanwhile.
TEST(EncoderProcess, StandardErrorIsReadWhileWeWrite) {
    EncoderProcess process;
    ASSERT_TRUE(process.start(
        "sh", {"-c", "head -c 1000000 /dev/zero >&2; wc -c | grep -qx 1000000 || exit 9"}));
    const std::string sent(1000000, 'f');
    ASSERT_TRUE(process.write(sent.data(), sent.size())) << process.error();
    EXPECT_TRUE(process.finish()) << process.error();
}

// A child that ends or stops reading makes write() fail, not our process
// end by SIGPIPE, and finish() tells why even when it exited with 0.
TEST(EncoderProcess, WritingToAChildThatStoppedReadingFails) {
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"exit 0", "sh exited with status 0 before taking all its input"},
        {"head -c 10 > /dev/null", "sh exited with status 0 before taking all its input"},
        {"echo 'cannot go on' >&2; exit 4", "sh exited with status 4: cannot go on"},
        {"exec 0<&-; sleep 0.2; exit 0", "sh exited with status 0 before taking all its input"},
    };
    const std::string frame(1 << 16, 'f');
    for (const auto& c : cases) {
        EncoderProcess process;
        ASSERT_TRUE(process.start("sh", {"-c", c.script})) << process.error();
        bool written = true;
        for (int i = 0; i < 64 && written; ++i) // 4 MiB: more than any pipe holds
            written = process.write(frame.data(), frame.size());
        EXPECT_FALSE(written) << c.script;
        expectOneLine(process.error());
        EXPECT_FALSE(process.finish()) << c.script;
        EXPECT_EQ(process.error(), c.error);
    }
}

// Found on PATH as execvp would find it, and start() agrees with available().
TEST(EncoderProcess, ProgramsAreFoundOnPathAndOnlyThere) {
    ScratchDir dir;
    mkdir("bin", 0755);
    makeFile("bin/encoder", "#!/bin/sh\nexit 0\n", 0755);
    makeFile("bin/not-executable", "#!/bin/sh\nexit 0\n", 0644);
    mkdir("bin/a-directory", 0755);
    makeFile("outside", "#!/bin/sh\nexit 0\n", 0755);
    const PathSetting path(dir.path() + "/bin:/usr/bin:/bin");
    const struct {
        std::string program;
        bool found;
    } cases[] = {
        {"encoder", true},
        {"sh", true},
        {dir.path() + "/outside", true},
        {"./outside", true},
        {"outside", false}, // not on PATH, though in the working directory
        {"not-executable", false},
        {"a-directory", false},
        {"bin", false},
        {"no-such-program-anywhere", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncoderProcess::available(c.program), c.found) << c.program;
        EncoderProcess process;
        EXPECT_EQ(process.start(c.program, {}) && process.finish(), c.found) << c.program;
        if (!c.found) {
            expectOneLine(process.error());
            EXPECT_NE(process.error().find(c.program), std::string::npos) << process.error();
        }
    }
}

// The write end of one child's input must not leak into a child started
// after it, or the first would never see its end of file: timeout turns
// that wait into exit status 124.
TEST(EncoderProcess, AChildStartedMeanwhileHoldsNoneOfTheFirstsPipes) {
    ScratchDir dir;
    EncoderProcess first, second;
    ASSERT_TRUE(first.start("timeout", {"5", "sh", "-c", "cat > first"})) << first.error();
    ASSERT_TRUE(second.start("sh", {"-c", "cat > second"})) << second.error();
    ASSERT_TRUE(first.write("1", 1));
    ASSERT_TRUE(second.write("2", 1));
    EXPECT_TRUE(first.finish()) << first.error();
    EXPECT_TRUE(second.finish()) << second.error();
    EXPECT_EQ(contentsOf("first"), "1");
    EXPECT_EQ(contentsOf("second"), "2");
}

// We ignore SIGPIPE, so that a child that went away cannot end us; the
// child must not inherit that.
TEST(EncoderProcess, OnlyWeIgnoreSigpipe) {
    ScratchDir dir;
    EncoderProcess process;
    ASSERT_TRUE(runScript(process, "grep '^SigIgn:' /proc/self/status > ignored"))
        << process.error();
    struct sigaction ours {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &ours), 0);
    EXPECT_EQ(ours.sa_handler, SIG_IGN);
    unsigned long long ignored = 0;
    ASSERT_EQ(std::sscanf(contentsOf("ignored").c_str(), "SigIgn: %llx", &ignored), 1);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
}

TEST(EncoderProcess, AbandoningEndsAChildThatWouldRunOn) {
    EncoderProcess process;
    ASSERT_TRUE(process.start("sleep", {"60"}));
    process.abandon();
    EXPECT_FALSE(process.write("x", 1));
    // Nothing runs any more: it can start again.
    EXPECT_TRUE(process.start("sh", {"-c", "exit 0"})) << process.error();
    EXPECT_TRUE(process.finish()) << process.error();
}

std::string outputOf(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

std::vector<std::string> ffmpegArgs(const std::string& output) {
    return {"-hide_banner", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",      "16x16",
            "-r",           "5",  "-i",       "-",        "-c:v",  "libx264", "-pix_fmt",
            "yuv420p",      "-f", "mp4",      "-y",       output};
}

// Frames written as raw RGB come out as an H.264 video of as many frames,
// as an independent reader counts them.
TEST(EncoderProcess, FfmpegMakesAVideoOfTheFramesWritten) {
    if (!EncoderProcess::available("ffmpeg") || !EncoderProcess::available("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchDir dir;
    const std::string output = "it's a \"video\"; $1.mp4";
    EncoderProcess process;
    ASSERT_TRUE(process.start("ffmpeg", ffmpegArgs(output))) << process.error();
    std::string frame(16 * 16 * 3, '\0');
    for (int i = 0; i < 7; ++i) {
        frame.assign(frame.size(), static_cast<char>(i * 30));
        ASSERT_TRUE(process.write(frame.data(), frame.size())) << process.error();
    }
    ASSERT_TRUE(process.finish()) << process.error();
    std::filesystem::rename(output, "video.mp4"); // throws if it was named otherwise
    EXPECT_EQ(outputOf("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                       "stream=codec_name,nb_read_frames -of csv=p=0 video.mp4"),
              "h264,7\n");
}

TEST(EncoderProcess, FfmpegSaysWhyItCannotWriteTheVideo) {
    if (!EncoderProcess::available("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    ScratchDir dir;
    EncoderProcess process;
    ASSERT_TRUE(process.start("ffmpeg", ffmpegArgs("no-such-directory/video.mp4")))
        << process.error();
    // It reads some frames before it opens the output, then stops reading.
    const std::string frame(16 * 16 * 3, 'f');
    int frames = 0;
    while (frames < 1000 && process.write(frame.data(), frame.size()))
        ++frames;
    EXPECT_FALSE(process.finish());
    expectOneLine(process.error());
    EXPECT_EQ(process.error().rfind("ffmpeg exited with status 1: ", 0), 0u) << process.error();
    EXPECT_NE(process.error().find("No such file or directory"), std::string::npos)
        << process.error();
}

} // namespace
