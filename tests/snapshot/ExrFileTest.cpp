// EXR files written band by band and read back by OpenEXR, their View text, and channel lists.
#include "snapshot/ExrFile.h"
#include "tests/snapshot/ExrPattern.h"
#include "tests/support/ScratchDir.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>
#include <half.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<char>;

TEST(ExrWriter, BandsOfAnyHeightMakeOneFileThatOpenExrReadsPixelForPixel) {
    ScratchDir dir;
    // Bands that cross OpenEXR's blocks of 16 rows at odd places.
    const std::vector<int> bands{1, 5, 17};
    std::string error;
    // The heights add up to 23 rows. The third band covers rows 6 to 22, so it holds the last rows
    // of the first 16-row block and all 7 rows of the second, which the writer must join without a
    // seam.
    ASSERT_TRUE(writePatternFile("bands.exr", 37, bands, allExrChannels, error)) << error;
    EXPECT_TRUE(looksLikeExr("bands.exr"));
    expectPattern(readBack("bands.exr"), 37, 23, allExrChannels);
}

TEST(ExrWriter, OnlyTheChannelsAskedForAreWritten) {
    const ExrChannels subsets[] = {
        exrRed | exrGreen | exrBlue,        exrCount | exrFraction, exrDistanceY, exrCount,
        exrGreen | exrDistanceX | exrPhase,
    };
    for (ExrChannels channels : subsets) {
        SCOPED_TRACE(channels);
        ScratchDir dir;
        std::string error;
        // 19 rows: the band of 16 fills one block exactly and the band of 3 leaves a short last
        // block.
        ASSERT_TRUE(writePatternFile("some.exr", 19, {16, 3}, channels, error)) << error;
        expectPattern(readBack("some.exr"), 19, 19, channels);
    }
}

// A stream that takes no bytes: false and the system's reason, not an
// exception, however far the writer got.
TEST(ExrWriter, AStreamThatTakesNoBytesGivesFalseAndTheReason) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(writePatternFile("whole.exr", 64, {64}, allExrChannels, error)) << error;
    // A stream opened for reading refuses writes with EBADF. Mode rb needs an existing file, which
    // is why a whole one is written first.
    std::FILE* readOnly = std::fopen("whole.exr", "rb");
    ASSERT_NE(readOnly, nullptr);
    error.clear();
    EXPECT_FALSE(writePattern(readOnly, 64, {40, 24}, allExrChannels, error));
    EXPECT_EQ(error, std::strerror(EBADF));
    std::fclose(readOnly);
}

// Calls out of order or out of bounds: false with a reason, and the file
// abandoned, so that nothing after them succeeds either.
TEST(ExrWriter, MisuseIsRefusedAndAbandonsTheFile) {
    ScratchDir dir;
    // Pixels for the whole 10 by 8 image used below. Steps that write twice pass the same pointer
    // both times, so 5 rows and then 4 stay inside the buffer.
    std::vector<ExrPixel> rows(10 * 8);
    const struct {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so each case gets its
        // writer, stream, pixels and error text as arguments. A step chained with && runs only
        // when those before it succeeded.
        bool (*steps)(ExrWriter&, std::FILE*, const ExrPixel*, std::string&);
    } cases[] = {
        {"rows before start", [](ExrWriter& w, std::FILE*, const ExrPixel* p,
                                 std::string& e) { return w.writeRows(p, 1, e); }},
        {"finish before start",
         [](ExrWriter& w, std::FILE*, const ExrPixel*, std::string& e) { return w.finish(e); }},
        {"no stream",
         [](ExrWriter& w, std::FILE*, const ExrPixel*, std::string& e) {
             return w.start(nullptr, 10, 8, allExrChannels, "", e);
         }},
        {"an image of no pixels",
         [](ExrWriter& w, std::FILE* f, const ExrPixel*, std::string& e) {
             return w.start(f, 0, 8, allExrChannels, "", e);
         }},
        {"no channels", [](ExrWriter& w, std::FILE* f, const ExrPixel*,
                           std::string& e) { return w.start(f, 10, 8, 0, "", e); }},
        {"an unknown channel",
         [](ExrWriter& w, std::FILE* f, const ExrPixel*, std::string& e) {
             return w.start(f, 10, 8, exrRed | 0x100u, "", e);
         }},
        {"a second start",
         [](ExrWriter& w, std::FILE* f, const ExrPixel*, std::string& e) {
             return w.start(f, 10, 8, exrRed, "", e) && w.start(f, 10, 8, exrRed, "", e);
         }},
        {"more rows than the image has",
         [](ExrWriter& w, std::FILE* f, const ExrPixel* p, std::string& e) {
             // 5 rows fit in 8, but 4 more would make 9, so the second writeRows is the one to be
             // refused.
             return w.start(f, 10, 8, exrRed, "", e) && w.writeRows(p, 5, e) &&
                    w.writeRows(p, 4, e);
         }},
        {"finish with rows missing",
         [](ExrWriter& w, std::FILE* f, const ExrPixel* p, std::string& e) {
             return w.start(f, 10, 8, exrRed, "", e) && w.writeRows(p, 7, e) && w.finish(e);
         }},
        {"a second finish",
         [](ExrWriter& w, std::FILE* f, const ExrPixel* p, std::string& e) {
             return w.start(f, 10, 8, exrRed, "", e) && w.writeRows(p, 8, e) && w.finish(e) &&
                    w.finish(e);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* out = std::fopen("misused.exr", "wb");
        ASSERT_NE(out, nullptr);
        ExrWriter writer;
        std::string error;
        EXPECT_FALSE(c.steps(writer, out, rows.data(), error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        std::string later;
        // Both calls would have to succeed for this check to fail. Whichever refuses first stops
        // the chain and must fill in the reason, and a separate string keeps the first error from
        // standing in for it.
        EXPECT_FALSE(writer.writeRows(rows.data(), 1, later) && writer.finish(later));
        EXPECT_FALSE(later.empty());
        std::fclose(out);
    }
}

// The empty braces make the default iterator that marks the end of the stream. A file that cannot
// be opened gives an empty vector, not an error.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// can be read at once. Opening truncates, which lets a test write the same name again with shorter
// contents.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// OpenEXR compresses the blocks on its pool's threads in whatever order
// they finish, but writes them in the image's: the same bytes whatever
// the count, with bands that split blocks and bands of many.
TEST(ExrWriter, TheBytesAreTheSameWhateverTheThreadCount) {
    ScratchDir dir;
    // The first two bands end on a block edge at row 64, the third is exactly one block, the
    // fourth runs on to row 210, and the fifth, rows 210 to 216, begins and ends inside one block.
    const std::vector<int> bands{1, 63, 16, 130, 7, 100}; // 317 rows, 20 blocks
    std::string error;
    ASSERT_TRUE(writePatternFile("one.exr", 29, bands, allExrChannels, error, 1)) << error;
    const Bytes one = fileBytes("one.exr");
    for (int threads : {2, 4, 15}) {
        SCOPED_TRACE(threads);
        ASSERT_TRUE(writePatternFile("many.exr", 29, bands, allExrChannels, error, threads))
            << error;
        EXPECT_EQ(fileBytes("many.exr"), one);
        expectPattern(readBack("many.exr"), 29, 317, allExrChannels);
    }
}

// OpenEXR's pool of threads is the process's: it has as many as the
// largest of the files being written asks for, and none once the last of
// them is done with, however it ended.
TEST(ExrWriter, ThePoolOfThreadsLastsAsLongAsTheFilesWrittenOnIt) {
    ScratchDir dir;
    std::vector<ExrPixel> rows(10 * 8);
    std::string error;
    // The pool is shared by the whole process, so the counts below hold only if no earlier test in
    // this program left threads behind.
    ASSERT_EQ(Imf::globalThreadCount(), 0);
    {
        std::FILE* first = std::fopen("four.exr", "wb");
        std::FILE* second = std::fopen("two.exr", "wb");
        ASSERT_TRUE(first && second);
        ExrWriter four(4), two(2);
        ASSERT_TRUE(four.start(first, 10, 8, exrRed, "", error)) << error;
        ASSERT_TRUE(two.start(second, 10, 8, exrRed, "", error)) << error;
        // The larger request wins: 4, not the sum 6 and not the 2 asked for last.
        EXPECT_EQ(Imf::globalThreadCount(), 4);
        ASSERT_TRUE(four.writeRows(rows.data(), 8, error) && four.finish(error)) << error;
        EXPECT_EQ(Imf::globalThreadCount(), 4); // the other still writes on them
        ASSERT_TRUE(two.writeRows(rows.data(), 8, error) && two.finish(error)) << error;
        // Both writers are still in scope here, so it is finish that gives the threads back, not
        // the destructor.
        EXPECT_EQ(Imf::globalThreadCount(), 0);
        std::fclose(first);
        std::fclose(second);
    }
    const struct {
        const char* what;
        bool (*steps)(ExrWriter&, std::FILE*, const ExrPixel*, std::string&);
        int threadsAfter; // while the writer lives on
    } endings[] = {
        {"finished",
         [](ExrWriter& w, std::FILE* f, const ExrPixel* p, std::string& e) {
             return w.start(f, 10, 8, exrRed, "", e) && w.writeRows(p, 8, e) && w.finish(e);
         },
         0},
        {"abandoned",
         [](ExrWriter& w, std::FILE* f, const ExrPixel* p, std::string& e) {
             // 9 rows for an image of 8 make writeRows fail and the writer abandon the file. The
             // buffer holds only 8 rows, so the count has to be refused before the pixels are
             // read.
             return w.start(f, 10, 8, exrRed, "", e) && w.writeRows(p, 9, e);
         },
         0},
        {"left unfinished",
         [](ExrWriter& w, std::FILE* f, const ExrPixel* p, std::string& e) {
             // 3 rows of 8 leave the file open without an error, so the writer goes on holding its
             // 3 threads until it is destroyed.
             return w.start(f, 10, 8, exrRed, "", e) && w.writeRows(p, 3, e);
         },
         3},
    };
    for (const auto& c : endings) {
        SCOPED_TRACE(c.what);
        std::FILE* out = std::fopen("ending.exr", "wb");
        ASSERT_NE(out, nullptr);
        {
            ExrWriter writer(3);
            c.steps(writer, out, rows.data(), error);
            EXPECT_EQ(Imf::globalThreadCount(), c.threadsAfter);
        }
        EXPECT_EQ(Imf::globalThreadCount(), 0);
        std::fclose(out);
    }
    std::FILE* out = std::fopen("alone.exr", "wb");
    ASSERT_NE(out, nullptr);
    {
        ExrWriter alone(1);
        EXPECT_TRUE(alone.start(out, 10, 8, exrRed, "", error)) << error;
        EXPECT_EQ(Imf::globalThreadCount(), 0); // one thread is the caller's own
    }
    std::fclose(out);
}

// Where the header ends: after the zero byte that follows the last
// attribute (name, type, a 4-byte size, the value).
size_t headerLength(const Bytes& file) {
    // An EXR file begins with a 4-byte magic number and a 4-byte version field, so the first
    // attribute name starts at byte 8.
    size_t at = 8;
    // A zero where a name would start ends the list. The header passed in must be complete, as the
    // loop steps from one attribute to the next until it finds that zero.
    while (file.at(at) != 0) {
        at += std::strlen(&file.at(at)) + 1;
        at += std::strlen(&file.at(at)) + 1;
        std::uint32_t size = 0;
        std::memcpy(&size, &file.at(at), sizeof size); // little-endian, as this machine is
        // For the attribute View the name takes 5 bytes and the type string 7, so the size field
        // sits 12 bytes in, and a value of 20 bytes would put the next name at 12 + 4 + 20 = 36.
        at += sizeof size + size;
    }
    return at + 1;
}

// Where the size of the attribute named `name` sits.
size_t sizeFieldOf(const Bytes& file, const std::string& name) {
    // The zero bytes are appended as characters because a string literal would be read only up to
    // the first of them. Matching name, type and both zeros together tells the attribute from the
    // same word in other text.
    const std::string key = name + '\0' + "string" + '\0';
    const auto found = std::search(file.begin(), file.end(), key.begin(), key.end());
    // The size comes right after the key, which for View is 5 + 7 = 12 bytes long. When nothing
    // matches, the result lies beyond the end of the file, so at() on it throws.
    return static_cast<size_t>(found - file.begin()) + key.size();
}

// A real EXR file, written by OpenEXR itself, without a View text.
void writePlainExr(const std::string& path) {
    Imf::Header header(2, 2);
    header.channels().insert("R", Imf::Channel(Imf::HALF));
    Imf::OutputFile file(path.c_str(), header);
    std::vector<half> pixels(4, half(0.5f));
    Imf::FrameBuffer frame;
    frame.insert("R", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(pixels.data()), sizeof(half),
                                 2 * sizeof(half)));
    file.setFrameBuffer(frame);
    file.writePixels(2);
}

// One line that begins with the file's name.
void expectFileError(const std::string& error, const std::string& path) {
    EXPECT_EQ(error.rfind(path, 0), 0u) << error;
    EXPECT_GT(error.size(), path.size()) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(ExrViewText, ComesBackFromTheHeaderAloneEvenWhenTheRowsAreCutOff) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(writePatternFile("view.exr", 37, {23}, exrRed | exrCount, error)) << error;
    std::string text;
    ASSERT_TRUE(readExrViewText("view.exr", text, error)) << error;
    EXPECT_EQ(text, exrTestViewText);
    Bytes bytes = fileBytes("view.exr");
    // This drops the line offsets and the pixel rows and keeps the header with its closing zero
    // byte.
    bytes.resize(headerLength(bytes));
    writeBytes("header-only.exr", bytes);
    text.clear();
    ASSERT_TRUE(readExrViewText("header-only.exr", text, error)) << error;
    EXPECT_EQ(text, exrTestViewText);
}

TEST(ExrViewText, AFileWithoutOneGivesOneLineNamingTheFile) {
    ScratchDir dir;
    writeBytes("empty.exr", {});
    writeBytes("picture.png",
               {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                'R',    0,   0,   0,   1,    0,    0,      0,    1, 8, 2, 0,  0,   0});
    writePlainExr("plain.exr");
    std::string error;
    ASSERT_TRUE(writePatternFile("good.exr", 5, {5}, exrRed, error)) << error;
    Bytes damaged = fileBytes("good.exr");
    // The largest positive value of a signed 32-bit size, 2147483647. Only the size field changes
    // and the file keeps its length, so the claim goes far past the end of the file.
    const std::uint32_t huge = 0x7fffffff;
    std::memcpy(&damaged.at(sizeFieldOf(damaged, exrViewAttribute)), &huge, sizeof huge);
    writeBytes("huge-size.exr", damaged);
    const struct {
        const char* path;
        std::string error;
    } cases[] = {
        {"missing.exr", std::string("missing.exr: ") + std::strerror(ENOENT)},
        {"empty.exr", "empty.exr: not an EXR file"},
        {"picture.png", "picture.png: not an EXR file"},
        {"plain.exr", "plain.exr has no View text"},
        {"huge-size.exr", "huge-size.exr: damaged EXR header (its attribute 'View' claims "
                          "2147483647 bytes, more than the file holds)"},
    };
    for (const auto& c : cases) {
        std::string text = "unchanged";
        error.clear();
        EXPECT_FALSE(readExrViewText(c.path, text, error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(text, "unchanged");
    }
    EXPECT_TRUE(looksLikeExr("plain.exr"));
    EXPECT_FALSE(looksLikeExr("picture.png"));
    EXPECT_FALSE(looksLikeExr("empty.exr"));
    EXPECT_FALSE(looksLikeExr("missing.exr"));
}

// Every cut short of the header's end, and every byte of the header
// flipped: OpenEXR's reading must neither crash nor throw through, and
// each failure is one line naming the file.
TEST(ExrViewText, ADamagedHeaderGivesAnErrorNotACrash) {
    ScratchDir dir;
    std::string error;
    ASSERT_TRUE(writePatternFile("good.exr", 6, {6}, allExrChannels, error)) << error;
    const Bytes good = fileBytes("good.exr");
    const size_t header = headerLength(good);
    // The longest cut is one byte short of the full header, since a file holding the header alone
    // reads without error.
    for (size_t cut = 0; cut < header; ++cut) {
        writeBytes("cut.exr", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        std::string text;
        error.clear();
        EXPECT_FALSE(readExrViewText("cut.exr", text, error)) << cut;
        expectFileError(error, "cut.exr");
    }
    int failures = 0;
    for (size_t at = 0; at < header; ++at) {
        for (char flip : {'\x01', '\x80', '\xff'}) {
            Bytes flipped = good;
            flipped[at] = static_cast<char>(flipped[at] ^ flip);
            writeBytes("flipped.exr", flipped);
            std::string text;
            error.clear();
            // A flip may go unnoticed by the reader, such as one inside the View text that only
            // changes a letter, so success is allowed and only failures are checked for their
            // message.
            if (!readExrViewText("flipped.exr", text, error)) {
                ++failures;
                expectFileError(error, "flipped.exr");
            }
        }
    }
    // The magic number's bytes at least.
    EXPECT_GE(failures, 12);
}

TEST(ExrChannels, ListsAreReadByTheCommunitysNames) {
    // Order does not matter, a repeated name counts once, and a space after a comma is ignored.
    const struct {
        const char* list;
        ExrChannels channels;
    } good[] = {
        {"R,G,B", exrRed | exrGreen | exrBlue},   {"N", exrCount},
        {"R,G,B,N,NF,DEX,DEY,T", allExrChannels}, {"T,DEY,DEX,NF,N,B,G,R", allExrChannels},
        {"NF,N", exrFraction | exrCount},         {"N,N,N", exrCount},
        {"R, G, B", exrRed | exrGreen | exrBlue},
    };
    for (const auto& c : good) {
        ExrChannels channels = 0;
        std::string error;
        EXPECT_TRUE(parseExrChannels(c.list, channels, error)) << c.list << ": " << error;
        EXPECT_EQ(channels, c.channels) << c.list;
    }
    const std::string known = "; the channels are R, G, B, N, NF, DEX, DEY, T";
    // Names are case-sensitive, only a comma separates them, and an empty name is refused even at
    // the end of the list.
    const struct {
        const char* list;
        std::string error;
    } bad[] = {
        {"", "no EXR channels named" + known},
        {"  ", "no EXR channels named" + known},
        {"X", "unknown EXR channel 'X'" + known},
        {"r,g,b", "unknown EXR channel 'r'" + known},
        {"R,G,nf", "unknown EXR channel 'nf'" + known},
        {"RGB", "unknown EXR channel 'RGB'" + known},
        {"R;G", "unknown EXR channel 'R;G'" + known},
        {"R,,G", "an empty EXR channel name in 'R,,G'" + known},
        {"R,", "an empty EXR channel name in 'R,'" + known},
    };
    for (const auto& c : bad) {
        // None of the bad lists names T, so exrPhase left in place shows that a failure stores
        // nothing, not even the R and G read before nf.
        ExrChannels channels = exrPhase;
        std::string error;
        EXPECT_FALSE(parseExrChannels(c.list, channels, error)) << c.list;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(channels, exrPhase) << c.list;
    }
}

} // namespace
