// EXR files of per-pixel colour and escape data, written band by band, and their View text read back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The channels a file may hold, as the community's zoom-video and colouring
// tools read them: R, G, B half floats in linear light; N the escape count
// (unsigned 32-bit, 0xFFFFFFFF inside); NF the fraction of the continuous
// count, which is N + NF; DEX, DEY the directional distance estimate in
// pixels; T the phase in turns.
enum ExrChannel : unsigned {
    exrRed = 1u << 0,
    exrGreen = 1u << 1,
    exrBlue = 1u << 2,
    exrCount = 1u << 3,
    exrFraction = 1u << 4,
    exrDistanceX = 1u << 5,
    exrDistanceY = 1u << 6,
    exrPhase = 1u << 7,
};
using ExrChannels = unsigned;
constexpr ExrChannels allExrChannels = 0xFFu;

// The channels' names in file order, each with its bit.
struct ExrChannelName {
    const char* name;
    ExrChannel bit;
};
const std::vector<ExrChannelName>& exrChannelNames();

// "R,G,B,N" and the like: the channels named, false with a one-line `error`
// naming what is unknown (or an empty list).
bool parseExrChannels(const std::string& list, ExrChannels& channels, std::string& error);

// One pixel's values; those of channels not written are ignored.
struct ExrPixel {
    float red = 0.0f, green = 0.0f, blue = 0.0f; // linear light
    std::uint32_t count = 0;
    float fraction = 0.0f;
    float deX = 0.0f, deY = 0.0f;
    float phase = 0.0f;
};

// The header attribute that carries the View text, and the one that says
// how N and NF make the continuous count.
constexpr char exrViewAttribute[] = "View";
constexpr char exrCountAttribute[] = "ContinuousCount";
constexpr char exrCountConvention[] = "N + NF";

// Writes a scanline EXR (ZIP compression, increasing y) to a stream the
// caller opened, seekable (a staged file), rows handed over in order in
// bands of any height, so that memory does not grow with the image.
// OpenEXR compresses each band's blocks of 16 rows on `threads` threads and
// writes them in order, so that the file's bytes are the same whatever the
// count; a band of exrBandRows() rows gives every thread work.
// Each `error` is the reason alone (errno's text for a failed write): the
// caller knows the file's name. After any false the file is abandoned: what
// reached the stream is the caller's to discard, and every later call fails.
// The stream must stay open until finish() or the writer's end.
class ExrWriter {
public:
    // The threads are OpenEXR's pool, which the process shares and which
    // holds threads only while some file is being written; 1 (or fewer):
    // everything on the caller's thread.
    explicit ExrWriter(int threads = 1);
    ~ExrWriter();
    ExrWriter(const ExrWriter&) = delete;
    ExrWriter& operator=(const ExrWriter&) = delete;

    // Writes the header: the size, the channels, the View text and the
    // count's convention. False with a one-line `error`.
    bool start(std::FILE* out, int width, int height, ExrChannels channels,
               const std::string& viewText, std::string& error);
    // The next `rowCount` rows, width x rowCount pixels, top row first.
    bool writeRows(const ExrPixel* pixels, int rowCount, std::string& error);
    // After the last row: completes the file (its line offsets) and flushes
    // the stream. The stream stays the caller's to close.
    bool finish(std::string& error);

private:
    struct State;
    std::unique_ptr<State> state;
};

// The height of band to hand an ExrWriter of `threads` threads: a whole
// number of OpenEXR's 16-row blocks, several for each thread (one block on
// one thread), but about 2^21 pixels (64 MiB of ExrPixel) at most unless
// one block is more. The last band is whatever rows remain.
int exrBandRows(int width, int threads);

// Whether the file at `path`, or the bytes a file begins with, begin as an
// EXR file does.
bool looksLikeExr(const std::string& path);
bool beginsAsExr(const std::string& bytes);

// The View text attribute of the EXR file at `path`; false with a one-line
// `error` naming the file when it cannot be read or has none.
bool readExrViewText(const std::string& path, std::string& viewText, std::string& error);

// Whether this build writes EXR files (the Windows build may not).
bool exrSupported();
