// A PNG render's hand-out to its threads, replayed on a number of cores from the pieces of work timed on one.
#pragma once

#include <vector>

// The work of one render, each piece timed on one thread. Slices are whole
// rows whatever the thread count, so rows are what a replay regroups; a
// row's pieces are the runs of texels the engine's threads claim, in the
// order they are claimed.
struct RenderWork {
    std::vector<std::vector<double>> rowPieces; // seconds of each piece of each row
    std::vector<double> rowCopy;   // the encoder's thread: a row's colours into the PNG's bytes
    std::vector<double> rowLibpng; // libpng's filtering, deflating and writing of a row
    int bandRows = 1;              // rows a band of the band writer
    // Each band's filtering and deflating, and the writing of its bytes,
    // which the encoder's thread does but which costs a thousandth of it.
    std::vector<double> bandCompress;

    int height() const { return static_cast<int>(rowPieces.size()); }
};

enum class PngWriting {
    bands, // filtered and deflated in bands on `threads` task threads, 2 x threads in flight
    libpng // row after row on the encoder's thread
};

// How a render on `threads` threads shares that work out, on `cores` cores.
struct HandOut {
    int threads = 1;
    int cores = 1;
    int sliceRows = 1;
    int slicesHeld = 2;
    int poolThreads = 1;       // the engine's, the thread that runs ahead among them
    bool encoderHelps = false; // evaluates a whole slice itself rather than wait for one
    int claimPieces = 1;       // pieces a pool thread claims at a time
    // Seconds a pool thread out of work keeps its core, watching for the
    // next slice (or, the one that runs ahead, for the others to finish),
    // before it sleeps.
    double spin = 0.0;
    // Seconds a thread runs on a core before one waiting for a core takes
    // it; 0: until it blocks.
    double quantum = 0.0;
    PngWriting png = PngWriting::bands;
};

struct Replayed {
    double makespan = 0.0; // from the first row asked for to the last band written
    double ideal = 0.0;    // all the work over min(threads, cores), or the longest chain
    int helpedSlices = 0;  // those the encoder's thread evaluated
};

// A thread that has work queues for a core behind those that asked before
// it, and keeps the core while it has work, or until its quantum runs out
// while others wait (ReplayCores); a thread watching for work keeps its
// core too.
Replayed replayRender(const RenderWork& work, const HandOut& handOut);

// The lower bound of the replay: the sum of all the pieces over
// min(threads, cores), and never less than the encoder's own thread's
// work with the last band's compression after it, nor than the longest
// piece that one thread runs alone (a claim, a band's compression).
double idealSeconds(const RenderWork& work, const HandOut& handOut);
