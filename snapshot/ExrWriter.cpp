// EXR channels written with OpenEXR onto the caller's stream, one band of rows at a time.
#include "snapshot/ExrFile.h"
#include "snapshot/ExrStdio.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfStringAttribute.h>
#include <ImfThreading.h>
#include <half.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace {

Imf::PixelType fileType(ExrChannel channel) {
    switch (channel) {
    case exrRed:
    case exrGreen:
    case exrBlue: return Imf::HALF;
    case exrCount: return Imf::UINT;
    default: return Imf::FLOAT;
    }
}

bool isColour(ExrChannel channel) {
    return channel == exrRed || channel == exrGreen || channel == exrBlue;
}

const void* field(const ExrPixel& pixel, ExrChannel channel) {
    switch (channel) {
    case exrCount: return &pixel.count;
    case exrFraction: return &pixel.fraction;
    case exrDistanceX: return &pixel.deX;
    case exrDistanceY: return &pixel.deY;
    default: return &pixel.phase;
    }
}

// A band's R, G and B as half floats, pixel by pixel: OpenEXR writes a
// channel only from values of the channel's own type.
struct HalfColours {
    half red, green, blue;
};

const half* field(const HalfColours& colours, ExrChannel channel) {
    switch (channel) {
    case exrRed: return &colours.red;
    case exrGreen: return &colours.green;
    default: return &colours.blue;
    }
}

Imf::Header headerFor(int width, int height, ExrChannels channels, const std::string& viewText) {
    Imf::Header header(width, height);
    header.compression() = Imf::ZIP_COMPRESSION;
    header.lineOrder() = Imf::INCREASING_Y;
    for (const ExrChannelName& channel : exrChannelNames())
        if (channels & channel.bit)
            header.channels().insert(channel.name, Imf::Channel(fileType(channel.bit)));
    header.insert(exrViewAttribute, Imf::StringAttribute(viewText));
    header.insert(exrCountAttribute, Imf::StringAttribute(exrCountConvention));
    return header;
}

// Whatever OpenEXR's message holds, the error stays one line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

// OpenEXR compresses on one pool of threads for the whole process, and a
// file's tasks go to that pool whatever count the file was opened with.
// Each file being written leases the pool: it grows to the largest lease
// and is emptied, its threads joined, only when the last lease ends, so
// that no file's pool shrinks under it (which waits on every task in the
// pool) and no pool thread is left behind once the files are done.
class PoolLease {
public:
    explicit PoolLease(int threads) {
        std::lock_guard<std::mutex> lock(mutex());
        ++leases();
        try {
            if (threads > Imf::globalThreadCount())
                Imf::setGlobalThreadCount(threads);
        } catch (const std::exception&) {
            // No threads to spare: with none in the pool, OpenEXR runs each
            // task on the caller's thread.
        }
        granted = Imf::globalThreadCount();
    }
    ~PoolLease() {
        std::lock_guard<std::mutex> lock(mutex());
        if (--leases() > 0)
            return;
        try {
            Imf::setGlobalThreadCount(0);
        } catch (const std::exception&) {
            // A destructor may not throw: the threads stay, idle.
        }
    }
    PoolLease(const PoolLease&) = delete;
    PoolLease& operator=(const PoolLease&) = delete;

    // The threads in the pool now, 0 when none could be started.
    int threads() const { return granted; }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static int& leases() {
        static int count = 0;
        return count;
    }

    int granted = 0;
};

} // namespace

struct ExrWriter::State {
    explicit State(int threadCount) : threads(threadCount) {}

    int threads;
    std::FILE* out = nullptr;
    // Held from the header to the end of the file; the file is closed first.
    std::unique_ptr<PoolLease> pool;
    std::unique_ptr<StdioOutput> stream;
    // Declared after the stream, so that it is destroyed first: its
    // destructor writes the line offsets through the stream.
    std::unique_ptr<Imf::OutputFile> file;
    int width = 0, height = 0, rowsWritten = 0;
    ExrChannels channels = 0;
    bool abandoned = false;

    // Every false abandons the file: what reached the stream is for the
    // caller to discard, and every later call fails.
    bool fail(const std::string& why, std::string& error) {
        abandoned = true;
        file.reset();
        pool.reset();
        error = why;
        return false;
    }
    // The stream's own reason first: OpenEXR's message for the same failure
    // wraps it, or follows from it.
    bool fail(const std::exception& e, std::string& error) {
        return fail(stream && !stream->failure().empty() ? stream->failure() : oneLine(e.what()),
                    error);
    }

    // The band's colours, rounded to half; as large as the largest band.
    std::vector<HalfColours> colours;

    // A failure the stream kept without OpenEXR hearing of it.
    bool streamFailed(std::string& error) {
        if (stream->failure().empty())
            return false;
        fail(stream->failure(), error);
        return true;
    }

    Imf::FrameBuffer band(const ExrPixel* pixels, int rowCount);
    int fileThreads();
};

// The count the file is opened with sets how many of its blocks are in
// the pool's hands at once (two a thread); 0 keeps them all on this thread.
int ExrWriter::State::fileThreads() {
    if (threads <= 1)
        return 0;
    pool = std::make_unique<PoolLease>(threads);
    return pool->threads() > 0 ? threads : 0;
}

// The slices' origin is the band's first row, so that OpenEXR, which
// addresses a pixel by its row in the whole image, finds each row of this
// band in `pixels` and never looks outside them.
Imf::FrameBuffer ExrWriter::State::band(const ExrPixel* pixels, int rowCount) {
    if (channels & (exrRed | exrGreen | exrBlue)) {
        colours.resize(static_cast<size_t>(width) * static_cast<size_t>(rowCount));
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = {half(pixels[i].red), half(pixels[i].green), half(pixels[i].blue)};
    }
    Imf::FrameBuffer frame;
    const Imath::V2i origin(0, rowsWritten);
    const size_t rowPixels = static_cast<size_t>(width);
    for (const ExrChannelName& channel : exrChannelNames()) {
        if (!(channels & channel.bit))
            continue;
        const Imf::PixelType type = fileType(channel.bit);
        frame.insert(
            channel.name,
            isColour(channel.bit)
                ? Imf::Slice::Make(type, field(colours[0], channel.bit), origin, width, rowCount,
                                   sizeof(HalfColours), sizeof(HalfColours) * rowPixels)
                : Imf::Slice::Make(type, field(*pixels, channel.bit), origin, width, rowCount,
                                   sizeof(ExrPixel), sizeof(ExrPixel) * rowPixels));
    }
    return frame;
}

ExrWriter::ExrWriter(int threads) : state(std::make_unique<State>(threads)) {}

ExrWriter::~ExrWriter() = default;

bool ExrWriter::start(std::FILE* out, int width, int height, ExrChannels channels,
                      const std::string& viewText, std::string& error) {
    State& s = *state;
    if (s.abandoned || s.out)
        return s.fail("the EXR writer has already been started", error);
    if (!out)
        return s.fail("no stream to write the EXR file to", error);
    if (width <= 0 || height <= 0)
        return s.fail("cannot write an EXR file of " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels",
                      error);
    if ((channels & allExrChannels) == 0 || (channels & ~allExrChannels) != 0)
        return s.fail("no EXR channels, or unknown ones, to write", error);
    s.out = out;
    s.width = width;
    s.height = height;
    s.channels = channels;
    try {
        s.stream = std::make_unique<StdioOutput>(out);
        s.file = std::make_unique<Imf::OutputFile>(
            *s.stream, headerFor(width, height, channels, viewText), s.fileThreads());
    } catch (const std::exception& e) {
        return s.fail(e, error);
    } catch (...) {
        return s.fail("OpenEXR failed to write the header", error);
    }
    return !s.streamFailed(error);
}

bool ExrWriter::writeRows(const ExrPixel* pixels, int rowCount, std::string& error) {
    State& s = *state;
    if (s.abandoned || !s.file)
        return s.fail("the EXR file is not being written", error);
    if (!pixels || rowCount <= 0)
        return s.fail("no rows to write to the EXR file", error);
    if (rowCount > s.height - s.rowsWritten)
        return s.fail(std::to_string(rowCount) + " more rows after " +
                          std::to_string(s.rowsWritten) + " of the EXR file's " +
                          std::to_string(s.height),
                      error);
    try {
        s.file->setFrameBuffer(s.band(pixels, rowCount));
        s.file->writePixels(rowCount);
    } catch (const std::exception& e) {
        return s.fail(e, error);
    } catch (...) {
        return s.fail("OpenEXR failed to write the rows", error);
    }
    s.rowsWritten += rowCount;
    return !s.streamFailed(error);
}

bool ExrWriter::finish(std::string& error) {
    State& s = *state;
    if (s.abandoned || !s.file)
        return s.fail("the EXR file is not being written", error);
    if (s.rowsWritten != s.height)
        return s.fail("only " + std::to_string(s.rowsWritten) + " of the EXR file's " +
                          std::to_string(s.height) + " rows were written",
                      error);
    // The line offsets go out as the file is destroyed, which keeps any
    // failure to itself; the stream remembers it.
    s.file.reset();
    s.pool.reset();
    if (s.streamFailed(error))
        return false;
    // The tail may still sit in stdio's buffer; a full device shows only
    // when it is pushed out.
    errno = 0;
    if (std::fflush(s.out) != 0 || std::ferror(s.out))
        return s.fail(errno != 0 ? std::strerror(errno) : "input/output error", error);
    s.abandoned = true; // one file per writer
    return true;
}

bool exrSupported() { return true; }
