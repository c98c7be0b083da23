// Each output format's writer as encodeImage finds it: the tables agree, each format gets its own file and pixel layout, and failures keep their reasons.
#include "snapshot/ExrFile.h"
#include "tool/ImageEncoding.h"
#include "tool/ImageWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace pixelvalues;

// Rows of a small image whose every pixel differs, in the layout the
// writers are handed; the row `failAt` fails as an engine's would.
class MadeRows : public ImageRows {
public:
    // The buffer holds one row, not the image: a width of 5 at one value a pixel makes 5 ints.
    // Rows are numbered from 0, so the default failing row of -1 matches none of them and no row
    // fails.
    MadeRows(const PixelLayout& made, int w, int failingRow = -1)
        : layout(made), width(w), failAt(failingRow),
          values(static_cast<std::size_t>(w * made.valuesPerPixel())) {}

    bool allocate() override { return true; }
    // Hands back a pointer into the one shared buffer, so a row is good only until the next call
    // fills it again. Null stands for failure, and the reason must be in `why` by then, since
    // error() is where the caller reads it.
    const int* row(int r) override {
        if (r == failAt) {
            why = "the engine gave up";
            return nullptr;
        }
        const std::size_t step = static_cast<std::size_t>(layout.valuesPerPixel());
        for (int x = 0; x < width; ++x) {
            int* pixel = values.data() + static_cast<std::size_t>(x) * step;
            // A layout that is not linear has one int to a pixel, kept within 0 to 1023. In the 5
            // x 3 image row 2, column 4 gets 2 * 5 + 4 = 14, so the fifteen pixels hold 0 to 14
            // and no two agree.
            if (!layout.linear) {
                *pixel = (r * width + x) % 1024;
                continue;
            }
            // Red tells the column and green the row: column 4 of row 2 gets 0.4, 0.4, 0.5. A
            // writer that swapped or repeated pixels would therefore change the file.
            putColour(pixel, LinearColour{0.1f * static_cast<float>(x),
                                          0.2f * static_cast<float>(r), 0.5f});
            // The first field numbers the pixels as the indexes above do; the other four are the
            // same in every pixel.
            if (layout.withData)
                putData(pixel, TexelData{static_cast<std::uint32_t>(r * width + x), 0.25f, 1.5f,
                                         -0.5f, 0.75f});
        }
        return values.data();
    }
    const std::string& error() const override { return why; }

private:
    PixelLayout layout;
    int width, failAt;
    std::vector<int> values;
    std::string why;
};

// A file from std::tmpfile is deleted when it is closed, so a test that fails half way still
// leaves nothing behind.
struct TemporaryFile {
    std::FILE* stream = std::tmpfile();
    ~TemporaryFile() {
        if (stream)
            std::fclose(stream);
    }
    // Reads the whole file from its start, wherever the writer left the position. The rewind is
    // also what C asks for between writing to a stream and reading from it.
    std::string bytes() const {
        std::string all;
        std::rewind(stream);
        char buffer[4096];
        // A read of nothing ends the loop, so a short last block is still kept: 10000 bytes come
        // as 4096, 4096 and 1808. Appending by length keeps zero bytes, which binary formats
        // contain.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;)
            all.append(buffer, n);
        return all;
    }
};

// The tests write to streams of their own, so the output name serves here to choose the format.
// Width and height differ so that mixing them up shows.
RenderRequest smallRequest(const std::string& output) {
    RenderRequest request;
    request.width = 5;
    request.height = 3;
    request.threads = 1;
    request.output = output;
    return request;
}

struct Encoded {
    bool written;
    std::string error, bytes, besideBytes;
};

// Runs encodeImage as a render would, with rows made in the very layout the request asks for, and
// gathers what it returned, its error and the bytes of both streams.
Encoded encoded(const RenderRequest& request, int failAt = -1) {
    PictureColours colours;
    colours.usePalette(0);
    MadeRows rows(layoutFor(request), request.width, failAt);
    TemporaryFile out, beside;
    Encoded e;
    // The second stream is handed over only when the request names an EXR beside; otherwise the
    // writer gets null and besideBytes comes back empty.
    e.written = encodeImage(request, out.stream, rows, colours, "title.png", "view text", e.error,
                            request.exrBeside.empty() ? nullptr : beside.stream);
    e.bytes = out.bytes();
    e.besideBytes = beside.bytes();
    return e;
}

// Searching backwards from position 0 can match only at the start, so this is a test for the
// prefix and does not scan the rest of the file.
bool beginsAsPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

TEST(ImageWriters, EveryFormatHasItsWriterAndEveryWriterItsFormat) {
    // One loop goes from format to writer and the other from writer to format, so an entry added
    // to just one of the tables fails in one of them.
    for (const OutputFormat& format : outputFormats())
        EXPECT_STREQ(writerOf(format).extension, format.extension);
    for (const ImageWriter& writer : imageWriters())
        EXPECT_NE(outputFormatOf(std::string("a.") + writer.extension), nullptr)
            << writer.extension << " is written but no name asks for it";
}

// Two formats whose files begin alike would be one writer reached twice.
TEST(ImageWriters, EachFormatIsWrittenAsItsOwnFile) {
    std::map<std::string, std::string> formatBeginningAs;
    for (const OutputFormat& format : outputFormats()) {
        if (!format.supported())
            continue;
        const Encoded e = encoded(smallRequest(std::string("picture.") + format.extension));
        EXPECT_TRUE(e.written) << format.name << ": " << e.error;
        // emplace leaves an entry that is already there alone, so on a clash `first` is false and
        // `other` is the earlier format, which lets the message name both.
        const auto [other, first] = formatBeginningAs.emplace(e.bytes.substr(0, 8), format.name);
        EXPECT_TRUE(first) << format.name << " files begin as " << other->second << " files do";
    }
    EXPECT_TRUE(beginsAsPng(encoded(smallRequest("picture.png")).bytes));
    // Standard output has no extension and gets a PNG; the capitals in the EXR name below check
    // that an extension's case does not matter.
    EXPECT_TRUE(beginsAsPng(encoded(smallRequest("-")).bytes));
    if (exrSupported()) {
        EXPECT_TRUE(beginsAsExr(encoded(smallRequest("picture.EXR")).bytes));
    }
}

// The layout decides which colours the engines give and what data they
// keep: an EXR beside a PNG adds the data, never the PNG's colours.
TEST(ImageWriters, LayoutsAreWhatTheOutputsNeed) {
    // Sixteen bits make a PNG's colours linear and interpolated, while supersampling or an EXR
    // beside makes them linear only. An EXR output is both whatever its depth. Data is kept only
    // for channels beyond red, green and blue, and dataNeeds follows the channels chosen: the
    // count needs nothing extra, so count with distance x needs the derivative alone.
    struct Case {
        const char* output;
        int supersample, pngDepth;
        ExrChannels channels;
        bool beside;
        bool linear, interpolated, withData;
        Needs dataNeeds; // where withData
    } cases[] = {
        {"a.png", 1, 8, allExrChannels, false, false, false, false, 0},
        {"-", 1, 8, allExrChannels, false, false, false, false, 0},
        {"/dev/null", 1, 16, allExrChannels, false, true, true, false, 0},
        {"a.png", 2, 8, allExrChannels, false, true, false, false, 0},
        {"a.png", 1, 16, allExrChannels, false, true, true, false, 0},
        {"a.png", 1, 8, allExrChannels, true, true, false, true,
         needsContinuous | needsDerivative | needsPhase},
        {"a.png", 3, 16, exrCount | exrPhase, true, true, true, true, needsPhase},
        {"a.exr", 1, 8, allExrChannels, false, true, true, true,
         needsContinuous | needsDerivative | needsPhase},
        {"a.exr", 1, 8, exrRed | exrGreen | exrBlue, false, true, true, false, 0},
        {"a.exr", 2, 8, exrCount | exrDistanceX, false, true, true, true, needsDerivative},
        {"a.exr", 1, 8, exrFraction, false, true, true, true, needsContinuous},
    };
    for (const Case& c : cases) {
        RenderRequest request = smallRequest(c.output);
        request.supersample = c.supersample;
        request.pngDepth = c.pngDepth;
        request.exrChannels = c.channels;
        if (c.beside)
            request.exrBeside = "beside.exr";
        const PixelLayout layout = layoutFor(request);
        const std::string what = std::string(c.output) + " x" + std::to_string(c.supersample) +
                                 " depth " + std::to_string(c.pngDepth) +
                                 (c.beside ? " with an EXR beside" : "");
        EXPECT_EQ(layout.samples, c.supersample) << what;
        EXPECT_EQ(layout.linear, c.linear) << what;
        EXPECT_EQ(layout.interpolated, c.interpolated) << what;
        EXPECT_EQ(layout.withData, c.withData) << what;
        // Without data the table's 0 is only a filler, so the layout's needs are not compared.
        if (c.withData) {
            EXPECT_EQ(layout.dataNeeds, c.dataNeeds) << what;
        }
    }
}

// The EXR beside a PNG is the file an EXR output of the same pixels is.
TEST(ImageWriters, AnExrBesideIsTheExrOutputOfTheSamePixels) {
    if (!exrSupported())
        GTEST_SKIP() << "EXR files are not supported by this build";
    // MadeRows never looks at layout.interpolated, so both runs get the same pixels even though
    // the table above has that flag differ between an 8-bit PNG with an EXR beside and an EXR
    // alone.
    RenderRequest png = smallRequest("picture.png");
    png.exrBeside = "picture.exr";
    const Encoded both = encoded(png);
    ASSERT_TRUE(both.written) << both.error;
    EXPECT_TRUE(beginsAsPng(both.bytes));
    const Encoded alone = encoded(smallRequest("picture.exr"));
    ASSERT_TRUE(alone.written) << alone.error;
    EXPECT_TRUE(beginsAsExr(alone.bytes));
    EXPECT_EQ(both.besideBytes, alone.bytes);
}

TEST(ImageWriters, ARowThatFailsGivesItsReasonWhateverTheWriter) {
    std::vector<RenderRequest> requests;
    for (const OutputFormat& format : outputFormats())
        if (format.supported())
            requests.push_back(smallRequest(std::string("picture.") + format.extension));
    // Two files written from one set of rows are a path of their own, which the loop over single
    // formats does not reach.
    if (exrSupported()) {
        requests.push_back(smallRequest("picture.png"));
        requests.back().exrBeside = "picture.exr";
    }
    // Of the three rows, 0 fails before any pixel has been given and 2 after two good rows, when a
    // writer may already have output under way. Either way the error must be the row source's own
    // words with nothing added.
    for (const RenderRequest& request : requests)
        for (int failAt : {0, 2}) {
            const Encoded e = encoded(request, failAt);
            EXPECT_FALSE(e.written) << request.output << " row " << failAt;
            EXPECT_EQ(e.error, "the engine gave up")
                << request.output << (request.exrBeside.empty() ? "" : " with an EXR beside")
                << " row " << failAt;
        }
}

} // namespace
