// The image's RGB rows, evaluated ahead on other threads while the PNG encoder consumes them.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "fractal/PictureColours.h"
#include "tool/BandEvaluator.h"
#include "tool/ImageRows.h"
#include "tool/Progress.h"

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Where the raw palette indexes go, if anywhere.
struct IndexDump {
    std::FILE* file; // null: no dump
    std::string name;
};

// Appends `count` palette indexes to the dump, each a little-endian 16-bit
// value, through `bytes` (resized as needed). False with a one-line `error`
// naming the file when the write fails.
bool writeIndexes(const IndexDump& dump, const int* indexes, size_t count,
                  std::vector<unsigned char>& bytes, std::string& error);

// The colours of `count` palette indexes, three bytes each, into `rgb`.
void colourIndexes(const PaletteEntry* palette, const int* indexes, size_t count,
                   unsigned char* rgb);

// The rows go through in slices of a few rows, and only a few slices are
// held at a time, so memory does not grow with the image's height. One
// thread evaluates and colours slice after slice ahead of the encoder, with
// every thread of the engine, until the slices held are all done; the
// encoder's thread waits for the slice it needs next (see BandEvaluator).
class BandPipeline : public ImageRows {
public:
    // Each pixel takes layout.valuesPerPixel() values; the dump is only for
    // the compact form.
    BandPipeline(const EvalParams& params, PixelLayout layout, int width, int height,
                 BandEvaluator& evaluator, IndexDump dump, Progress& progress);
    // Stops the thread that runs ahead, after the slice it is on.
    ~BandPipeline() override;
    BandPipeline(const BandPipeline&) = delete;
    BandPipeline& operator=(const BandPipeline&) = delete;

    // Takes the slice buffers; on failure `error()` says why.
    bool allocate() override;
    // Row `row`'s values, rows asked for in order from 0; null when the
    // render failed, and then `error()` says why.
    const int* row(int row) override;
    const std::string& error() const override { return failure; }

private:
    struct Slice {
        std::vector<int> values;
        int done = -1; // the number of the slice these rows are of, once complete
    };

    void start();
    void runAhead();
    bool claim(int& slice);
    void evaluateSlice(int slice, RowEvaluator& evaluator);
    bool nextSlice();
    bool waitFor(int slice);
    bool dumpIndexes(const Slice& slice, size_t count);

    EvalParams params;
    PixelLayout layout;
    int width, height;
    BandEvaluator& evaluator;
    IndexDump dump;
    Progress& progress;
    int sliceRows = 0;
    int sliceCount = 0;
    std::vector<Slice> slices; // slice n is held in slices[n % slices.size()]
    std::vector<unsigned char> dumpBytes;
    std::string failure;
    // The encoder's side: the slice whose rows it takes, rows sliceStart ..
    // sliceEnd - 1.
    int current = -1;
    int sliceStart = 0, sliceEnd = 0;

    // Shared with the thread that runs ahead, under `mutex`: the next slice
    // to evaluate, the slices the encoder is through with (their buffers
    // may be reused) and the Slice::done marks.
    std::mutex mutex;
    std::condition_variable changed;
    int unclaimed = 0;
    int released = 0;
    bool stopping = false;
    std::string aheadFailure;
    std::thread aheadThread; // last member: it uses all of the above
};
