// The image's RGB rows, produced band by band while the PNG encoder consumes them.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "tool/BandEvaluator.h"
#include "tool/Progress.h"

#include <cstddef>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

// Where the raw palette indexes go, if anywhere.
struct IndexDump {
    std::FILE* file; // null: no dump
    std::string name;
};

// Only one band of rows is held at a time, so memory does not grow with the
// image's height. While the encoder compresses one band, the workers
// evaluate the next.
class BandPipeline {
public:
    BandPipeline(const EvalParams& params, const PaletteEntry* palette, int width, int height,
                 BandEvaluator& evaluator, IndexDump dump, Progress& progress);
    ~BandPipeline();
    BandPipeline(const BandPipeline&) = delete;
    BandPipeline& operator=(const BandPipeline&) = delete;

    // Takes the band buffers; on failure `error()` says why.
    bool allocate();
    // Row `row` as width x 3 bytes, rows asked for in order from 0; null
    // when the render failed, and then `error()` says why.
    const unsigned char* row(int row);
    const std::string& error() const { return failure; }

private:
    void startBand(int firstRow);
    bool finishBand();
    bool dumpIndexes(size_t count);

    EvalParams params;
    const PaletteEntry* palette;
    int width, height;
    BandEvaluator& evaluator;
    IndexDump dump;
    Progress& progress;
    int bandRows = 0;
    // Rows bandStart .. bandEnd - 1 are in `rgb`; the band being evaluated
    // begins at bandEnd.
    int bandStart = 0, bandEnd = 0;
    std::vector<int> indexes;
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> dumpBytes;
    std::string failure;
    std::future<void> evaluation; // last member: it may still write `indexes`
};
