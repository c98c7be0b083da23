// The antialiasing refinement of a finished picture: pass after pass of samples, evaluated ahead of the window on threads of their own.
#pragma once

#include "fractal/RefinedBand.h"
#include "fractal/SampleColours.h"
#include "fractal/SampleGrid.h"
#include "fractal/deep/DeepReference.h"
#include "fractal/engine/Engine.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What a refinement starts from: the picture as it is shown, and where in
// its passes to take it up.
struct RefinementStart {
    Picture picture;
    // A deep picture's reference, whose orbits the fine grid's engine
    // shares (it computes only its tables); null for a plain picture.
    std::shared_ptr<const DeepReference> orbits;
    SampleColours colours;
    int pass = firstSamplePass;
    int firstRow = 0; // of that pass: the rows above are painted already
};

// How far the bands painted so far have taken a picture.
struct RefinementProgress {
    int pass = firstSamplePass; // the pass under way, 0 once all are painted
    int nextRow = 0;            // its first row not yet painted

    bool finished() const { return pass == 0; }
    // The band painted; `rows` is the picture's.
    void paint(const RefinedBand& band, int rows);
};

// Usage, by the window's thread:
//
//     refinement.start(from);           // returns at once
//     ...                                // each idle call:
//     refinement.awaitBands(seconds, false);
//     refinement.take(bands);            // then paint each, in order
//     ...
//     refinement.stop();                 // abandons it at once
//
// A thread of its own prepares an engine for the picture's sample grid
// (SampleGrid.h), which spreads the samples over its threads, and walks
// the passes band of rows after band, top to bottom, 2 x 2 samples a texel
// and then 4 x 4. The window's thread only copies finished bands into its
// image, so no band ever holds a frame. Bands aim at a twentieth of a
// second: an abandoned band of the plain engine, which cannot be
// cancelled, costs at most about that; the deep engine stops at once.
class Refinement {
public:
    Refinement() = default;
    ~Refinement();
    Refinement(const Refinement&) = delete;
    Refinement& operator=(const Refinement&) = delete;

    // Throws std::system_error when the thread cannot be started.
    void start(RefinementStart from);
    // Abandons the refinement and drops the bands not taken. The engine
    // stays, with its preparation, for a start with the same reference.
    void stop();
    bool started() const { return worker.joinable(); }

    // Waits up to `seconds` for a band not yet taken, or with `untilEnd`
    // for the thread's end; whether it came.
    bool awaitBands(double seconds, bool untilEnd);
    // The bands finished since the last call, in order; whether the thread
    // had ended, so that these were the last.
    bool take(std::vector<RefinedBand>& bands);
    // Once the thread has ended: why it could not refine, or null.
    const char* failure();

private:
    void run(const RefinementStart& from);
    // Whether the engine is ready for the sample grid; else `failed` says why.
    bool prepareEngine(const RefinementStart& from);
    void refinePasses(const RefinementStart& from);
    void hand(RefinedBand band);
    void end(const char* why);

    std::thread worker;
    std::atomic<bool> cancel{false};
    // The sample grid's engine and what it was made for: only the thread
    // calls it while it runs.
    std::unique_ptr<Engine> engine;
    bool engineDeep = false;
    std::shared_ptr<const DeepReference> engineOrbits;
    BandRefiner refiner;
    const char* failed = nullptr; // the thread's until it ends

    std::mutex mutex;
    std::condition_variable bandDone;
    std::deque<RefinedBand> finished;
    bool ended = false;
    const char* endedWith = nullptr;
};
