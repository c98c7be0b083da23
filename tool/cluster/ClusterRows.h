// Rank 0's rows of a cluster render: bands handed to the ranks as they ask, gathered back in order.
#pragma once

#include "fractal/Evaluator.h"
#include "fractal/Palette.h"
#include "tool/BandEvaluator.h"
#include "tool/BandPipeline.h"
#include "tool/ImageRows.h"
#include "tool/Progress.h"
#include "tool/cluster/Messages.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The image is cut into bands of whole rows, small enough that a rank that
// draws a dear one does not hold the others back: each rank asks for the
// next band when it sends its last, so the cheap ones go to whoever is free.
// Rank 0 evaluates bands too, on a thread of its own, while its own thread
// hands them out, gathers them and feeds the encoder. Only bands within a
// window ahead of the encoder are handed out, so rank 0 holds a bounded
// number of them whatever the image's size.
class ClusterRows : public ImageRows {
public:
    // Each pixel takes layout.valuesPerPixel() values; the dump is only for
    // the compact form.
    ClusterRows(const EvalParams& params, PixelLayout layout, int width, int height,
                RowEvaluator& local, IndexDump dump, Progress& progress, int& failedRank);
    ~ClusterRows() override;
    ClusterRows(const ClusterRows&) = delete;
    ClusterRows& operator=(const ClusterRows&) = delete;

    bool allocate() override;
    const int* row(int row) override;
    const std::string& error() const override { return failure; }

private:
    bool waitFor(int band);
    void handOut();
    void releaseRanks();
    bool gather();
    void runLocal();
    Band bandOf(int band) const;
    bool dumpIndexes(const std::vector<int>& indexes);
    std::size_t bandValues(const Band& band) const;

    EvalParams params;
    PixelLayout layout;
    int width, height;
    RowEvaluator& local;
    IndexDump dump;
    Progress& progress;
    int ranks;
    int bandRows = 1, bandCount = 0, window = 0;
    int nextBand = 0;        // the next band to hand out
    int encoding = -1;       // the band whose rows the encoder takes
    std::vector<int> values; // the band the encoder takes
    std::vector<unsigned char> dumpBytes;
    std::map<int, std::vector<int>> finished; // bands gathered, not yet encoded
    std::vector<int> waiting;                 // ranks that asked and got nothing yet
    int released = 0;                         // ranks told to stop
    std::string failure;
    int& failingRank; // whose failure `failure` is

    // Rank 0's own evaluation, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    int localBand = -1; // handed to it, not yet taken back
    bool localDone = false, quitting = false;
    std::vector<int> localIndexes;
    std::string localFailure;
    std::thread localThread; // last: it uses all of the above
};

// A rank other than 0: evaluates the bands it is handed until told to stop.
void runWorker(const EvalParams& params, int width, PixelLayout layout, RowEvaluator& rows);
