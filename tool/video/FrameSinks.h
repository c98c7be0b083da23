// Where a zoom video's frames go: into ffmpeg, which encodes the MP4, or into numbered PNG files.
#pragma once

#include "snapshot/OutputFile.h"
#include "tool/video/EncoderProcess.h"
#include "tool/video/FrameComposer.h"

#include <memory>
#include <string>
#include <vector>

// Usage: open(), write() each frame in order, then finish(); a sink that is
// destroyed before finish() succeeded leaves no file of its own behind.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool open(std::string& error) = 0;
    virtual bool write(const Image& frame, std::string& error) = 0;
    virtual bool finish(std::string& error) = 0;
};

struct EncoderSettings {
    int width = 0, height = 0;
    double framesPerSecond = 60.0;
    int crf = 18;
};

// The program that encodes.
constexpr char encoderProgram[] = "ffmpeg";

// ffmpeg's arguments: raw RGB frames on its standard input, H.264 in MP4 at
// `path` (whatever its name ends with), yuv420p, colours tagged as BT.709.
std::vector<std::string> encoderArguments(const EncoderSettings& settings, const std::string& path);

// The MP4 is staged as the renderer's images are (a file without a name
// where the system has them, else one beside its name) and put in place
// by finish().
class VideoFileSink : public FrameSink {
public:
    VideoFileSink(std::string path, EncoderSettings settings);
    bool open(std::string& error) override;
    bool write(const Image& frame, std::string& error) override;
    bool finish(std::string& error) override;

private:
    bool encoderFailed(std::string& error);

    OutputFile file;
    std::string path;
    EncoderSettings settings;
    EncoderProcess encoder;
};

// frame_000000.png, frame_000001.png, ... in the folder, made if missing:
// each appears whole, and the ones written stay.
class PngFramesSink : public FrameSink {
public:
    explicit PngFramesSink(std::string folder);
    bool open(std::string& error) override;
    bool write(const Image& frame, std::string& error) override;
    bool finish(std::string&) override { return true; }

    static std::string frameFileName(long long index);

private:
    std::string folder;
    long long next = 0;
};
