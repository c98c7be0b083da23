// Where a zoom video's frames go: into ffmpeg, which encodes the MP4, or into numbered PNG files.
#include "tool/video/FrameSinks.h"

#include "snapshot/PngWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

void keepMessage(void* context, const char* message) {
    *static_cast<std::string*>(context) = message;
}

} // namespace

std::vector<std::string> encoderArguments(const EncoderSettings& s, const std::string& path) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    // clang-format off
    return {
        // Without -xerror, ffmpeg reports a write that failed at the end
        // (a full disk) and still exits with status 0.
        "-hide_banner", "-loglevel", "error", "-nostdin", "-xerror", "-y",
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
        "-framerate", number(s.framesPerSecond), "-i", "pipe:0",
        // Players take untagged video of this size for BT.601 or BT.709 as
        // they please: the matrix is chosen and said, so colours stay true.
        "-vf", "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd+full_chroma_int",
        "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
        "-color_range", "tv",
        // On a dive's frames at CRF 18, veryfast encoded 2.5 times as fast
        // as medium, with a file 13% smaller and 0.13 dB less PSNR: the
        // encoder then keeps pace with the frames on two cores.
        "-c:v", "libx264", "-preset", "veryfast", "-crf", std::to_string(s.crf),
        "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4", path,
    };
    // clang-format on
}

VideoFileSink::VideoFileSink(std::string videoPath, EncoderSettings encoderSettings)
    : file(videoPath), path(std::move(videoPath)), settings(encoderSettings) {}

bool VideoFileSink::open(std::string& error) {
    // The staged file is made here, so that an interruption (or, where it
    // has no name, any kill) leaves nothing; ffmpeg writes into it through
    // the path writtenPath() gives, which for a file without a name is our
    // process's own link to it.
    if (!file.open() || !file.close()) {
        error = file.error();
        return false;
    }
    if (!encoder.start(encoderProgram, encoderArguments(settings, file.writtenPath()))) {
        error = "cannot encode " + path + ": " + encoder.error();
        return false;
    }
    return true;
}

bool VideoFileSink::write(const Image& frame, std::string& error) {
    if (encoder.write(frame.bytes.data(), frame.bytes.size()))
        return true;
    encoder.finish(); // for how it ended
    return encoderFailed(error);
}

bool VideoFileSink::finish(std::string& error) {
    if (!encoder.finish())
        return encoderFailed(error);
    if (!file.commit()) {
        error = file.error();
        return false;
    }
    return true;
}

bool VideoFileSink::encoderFailed(std::string& error) {
    error = "cannot write " + path + ": " + encoder.error();
    return false;
}

PngFramesSink::PngFramesSink(std::string frameFolder) : folder(std::move(frameFolder)) {}

std::string PngFramesSink::frameFileName(long long index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06lld.png", index);
    return name;
}

bool PngFramesSink::open(std::string& error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    if (fs::create_directory(folder, ec))
        return true;
    error = "--frames: cannot make the folder " + folder + ": " +
            (ec ? ec.message() : std::string("a file of that name is in the way"));
    return false;
}

bool PngFramesSink::write(const Image& frame, std::string& error) {
    const std::string name = frameFileName(next);
    const std::string path = (fs::path(folder) / name).string();
    OutputFile out(path);
    if (!out.open()) {
        error = out.error();
        return false;
    }
    const RgbRowSource rows = rowsOf(frame);
    // libpng's own complaint goes into our one line, not to standard error.
    std::string libpngMessage;
    const PngMessageSink sink{keepMessage, &libpngMessage};
    errno = 0;
    if (!writeRgbPng(out.stream(), name.c_str(), rows, nullptr, 0, &sink) || !out.commit()) {
        const std::string why = errno != 0 ? std::strerror(errno) : libpngMessage;
        error = out.error().empty() ? "cannot write " + path + ": " + why : out.error();
        return false;
    }
    ++next;
    return true;
}
