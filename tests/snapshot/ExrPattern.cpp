// The pattern the EXR tests write, and the files read back with OpenEXR's own reader.
#include "tests/snapshot/ExrPattern.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfStringAttribute.h>
#include <half.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// What the file must hold for each channel, as OpenEXR reads it back into
// floats (R, G and B rounded to half first) or, for N, unsigned integers.
struct ChannelCase {
    const char* name;
    ExrChannel bit;
    Imf::PixelType type;
    // Null for N, whose values are compared as integers, because a float cannot hold every 32-bit
    // count exactly.
    float (*value)(const ExrPixel&);
};

const std::vector<ChannelCase>& channelCases() {
    // Built once, on the first call. R, G and B go to half and back to float, so the expected
    // value carries the rounding and can be compared for exact equality.
    static const std::vector<ChannelCase> cases{
        {"R", exrRed, Imf::HALF, [](const ExrPixel& p) { return float(half(p.red)); }},
        {"G", exrGreen, Imf::HALF, [](const ExrPixel& p) { return float(half(p.green)); }},
        {"B", exrBlue, Imf::HALF, [](const ExrPixel& p) { return float(half(p.blue)); }},
        {"N", exrCount, Imf::UINT, nullptr},
        {"NF", exrFraction, Imf::FLOAT, [](const ExrPixel& p) { return p.fraction; }},
        {"DEX", exrDistanceX, Imf::FLOAT, [](const ExrPixel& p) { return p.deX; }},
        {"DEY", exrDistanceY, Imf::FLOAT, [](const ExrPixel& p) { return p.deY; }},
        {"T", exrPhase, Imf::FLOAT, [](const ExrPixel& p) { return p.phase; }},
    };
    return cases;
}

} // namespace

// R, G and B need more precision than half has, so that the rounding is
// seen to be half's own.
ExrPixel patternPixel(int x, int y) {
    // A number for each pixel, distinct as long as the image is at most 1000 pixels wide: (5, 2)
    // gives 2005.
    const float i = static_cast<float>(y * 1000 + x);
    ExrPixel p;
    p.red = 0.001f * i + 0.1f;
    // From about row 178 on, the value goes past half's largest, 65504, and turns into minus
    // infinity as a half, which still compares equal to itself.
    p.green = -0.37f * i - 1.0f / 3.0f;
    p.blue = 1.0f / (3.0f + i);
    // Pixel (5, 2) gets the largest 32-bit value, since 5 + 2 is a multiple of 7, and (1, 2) gets
    // 200006 + 1 + 1 = 200008. The largest value would show a detour through float, which cannot
    // hold it.
    p.count = (x + y) % 7 == 0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(y * 100003 + x + 1);
    p.fraction = std::fmod(0.0137f * i, 1.0f);
    // Depends on the column alone, and deY below on the row alone, so swapped axes would show.
    // Both can take either sign: deX is about -0.1 at x = 12 and 0.15 at x = 13.
    p.deX = 0.25f * static_cast<float>(x) - 3.1f;
    p.deY = -0.125f * static_cast<float>(y) + 1.0f / 7.0f;
    p.phase = 0.01f * i - 5.0f;
    return p;
}

// Each escape pair is one two-byte UTF-8 character. A hex escape runs on as long as hex digits
// follow, so a letter from a to f right after a pair would be taken into it, while the t is not.
const std::string exrTestViewText = "--center-x=-0.75 --center-y=0.1 --view-width=0.01 "
                                    "--mode=7 --palette=\"Sunrise, \xc3\xa9t\xc3\xa9\"";

// Each band is a buffer of its own that is gone once handed over, so that a
// read outside the band or after the call is AddressSanitizer's to see.
bool writePattern(std::FILE* out, int width, const std::vector<int>& bands, ExrChannels channels,
                  std::string& error, int threads) {
    int height = 0;
    for (int rows : bands)
        height += rows;
    ExrWriter writer(threads);
    if (!writer.start(out, width, height, channels, exrTestViewText, error))
        return false;
    int y = 0;
    for (int rows : bands) {
        std::vector<ExrPixel> band;
        for (int r = 0; r < rows; ++r)
            for (int x = 0; x < width; ++x)
                band.push_back(patternPixel(x, y + r));
        if (!writer.writeRows(band.data(), rows, error))
            return false;
        y += rows;
    }
    return writer.finish(error);
}

bool writePatternFile(const std::string& path, int width, const std::vector<int>& bands,
                      ExrChannels channels, std::string& error, int threads) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = writePattern(out, width, bands, channels, error, threads);
    // fclose comes first in the expression, so the stream is closed even when writing failed, and
    // a failure to flush the last bytes makes the result false.
    return std::fclose(out) == 0 && written;
}

ReadBack readBack(const std::string& path) {
    Imf::InputFile file(path.c_str());
    const Imf::Header& header = file.header();
    const Imath::Box2i window = header.dataWindow();
    ReadBack read;
    read.width = window.max.x - window.min.x + 1;
    read.height = window.max.y - window.min.y + 1;
    read.compression = header.compression();
    read.lineOrder = header.lineOrder();
    const size_t pixels = static_cast<size_t>(read.width) * static_cast<size_t>(read.height);
    const size_t rowBytes = sizeof(float) * static_cast<size_t>(read.width);
    Imf::FrameBuffer frame;
    for (auto channel = header.channels().begin(); channel != header.channels().end(); ++channel) {
        const std::string name = channel.name();
        read.types[name] = channel.channel().type;
        if (channel.channel().type == Imf::UINT) {
            read.counts.assign(pixels, 0);
            // OpenEXR looks for pixel (x, y) at base + x * pixel stride + y * row stride, so
            // passing the start of the buffer expects a data window that begins at (0, 0).
            frame.insert(name, Imf::Slice(Imf::UINT, reinterpret_cast<char*>(read.counts.data()),
                                          sizeof(std::uint32_t), rowBytes));
        } else {
            // References into a std::map stay valid as later channels are added, which matters
            // because the frame keeps the pointers until readPixels.
            std::vector<float>& values = read.floats[name];
            // NaN equals nothing, so a pixel the reader did not fill counts as wrong.
            values.assign(pixels, NAN);
            frame.insert(name, Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(values.data()),
                                          sizeof(float), rowBytes));
        }
    }
    file.setFrameBuffer(frame);
    file.readPixels(window.min.y, window.max.y);
    for (auto attribute = header.begin(); attribute != header.end(); ++attribute)
        if (const auto* text = dynamic_cast<const Imf::StringAttribute*>(&attribute.attribute()))
            read.texts[attribute.name()] = text->value();
    return read;
}

void expectPattern(const ReadBack& read, int width, int height, ExrChannels channels) {
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    EXPECT_EQ(read.compression, Imf::ZIP_COMPRESSION);
    EXPECT_EQ(read.lineOrder, Imf::INCREASING_Y);
    size_t expectedChannels = 0;
    for (const ChannelCase& channel : channelCases()) {
        if (!(channels & channel.bit)) {
            EXPECT_EQ(read.types.count(channel.name), 0u) << channel.name;
            continue;
        }
        ++expectedChannels;
        const auto type = read.types.find(channel.name);
        // Leaves the function when the channel is absent, as the lookups below would find no
        // values for it.
        ASSERT_NE(type, read.types.end()) << channel.name;
        EXPECT_EQ(type->second, channel.type) << channel.name;
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const ExrPixel p = patternPixel(x, y);
                const size_t at = static_cast<size_t>(y * width + x);
                const bool right = channel.value
                                       ? read.floats.at(channel.name)[at] == channel.value(p)
                                       : read.counts[at] == p.count;
                // The counter goes up for every mismatch, but only the first three are printed.
                if (!right && ++wrong <= 3)
                    ADD_FAILURE() << channel.name << " differs at (" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(wrong, 0) << channel.name;
    }
    // Catches a channel in the file that the table does not know.
    EXPECT_EQ(read.types.size(), expectedChannels);
    // The count is asked first because at() throws on a missing key; this way a missing attribute
    // shows up as a plain mismatch.
    EXPECT_EQ(read.texts.count(exrViewAttribute) ? read.texts.at(exrViewAttribute) : "(none)",
              exrTestViewText);
    EXPECT_EQ(read.texts.count(exrCountAttribute) ? read.texts.at(exrCountAttribute) : "(none)",
              exrCountConvention);
}
