// A discrete-event replay of BandPipeline, its engine's pool and the PNG writers on a number of cores.
#include "bench/ThreadSchedule.h"

#include "bench/ReplayCores.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <stdexcept>

namespace {

double sum(const std::vector<double>& seconds) {
    return std::accumulate(seconds.begin(), seconds.end(), 0.0);
}

// Each slice's claims, in the order the pool hands them out.
std::vector<std::vector<double>> sliceClaims(const RenderWork& work, const HandOut& h) {
    std::vector<std::vector<double>> slices;
    for (int first = 0; first < work.height(); first += h.sliceRows) {
        std::vector<double> claims;
        int inClaim = 0;
        for (int r = first; r < std::min(work.height(), first + h.sliceRows); ++r)
            for (double piece : work.rowPieces[static_cast<size_t>(r)]) {
                if (inClaim == 0)
                    claims.push_back(0.0);
                claims.back() += piece;
                inClaim = (inClaim + 1) % std::max(1, h.claimPieces);
            }
        slices.push_back(std::move(claims));
    }
    return slices;
}

// The threads are numbered: the pool's first (0, the thread that runs
// ahead, posts each slice to the others and waits for them), then the
// encoder's, then the task threads that compress bands.
class Replay {
public:
    Replay(const RenderWork& renderWork, const HandOut& handOut)
        : work(renderWork), h(handOut), claims(sliceClaims(work, h)),
          encoder(std::max(1, h.poolThreads)),
          cores(h.cores, encoder + 1 + compressorCount(), h.quantum,
                [this](int thread) { return start(thread); }),
          done(claims.size(), 0), workers(static_cast<size_t>(encoder)),
          bandDone(work.bandCompress.size(), 0),
          compressing(static_cast<size_t>(compressorCount()), -1) {
        const int bands = (work.height() + work.bandRows - 1) / std::max(1, work.bandRows);
        if (h.png == PngWriting::bands && static_cast<int>(work.bandCompress.size()) != bands)
            throw std::invalid_argument("the bands' timings do not cover the image");
        for (int c = 0; c < compressorCount(); ++c)
            idleCompressors.push_back(encoder + 1 + c);
    }

    Replayed run() {
        // The encoder's thread asks for slice 0 while the thread that runs
        // ahead is still starting.
        encoderDecides();
        workers[0].action = Ahead::claim;
        workers[0].state = State::asking;
        cores.ask(0);
        cores.dispatch();
        int thread = 0;
        while (cores.next(thread)) {
            finish(thread);
            cores.dispatch();
        }
        if (row != work.height() || !inFlight.empty())
            throw std::logic_error("the replay stopped before the image was written");
        return Replayed{written, idealSeconds(work, h), helped};
    }

private:
    enum class Task { none, copy, help, compress };
    enum class Blocked { no, onSlice, onBand };
    // What the thread that runs ahead does once it has a core again.
    enum class Ahead { piece, claim, proceed };
    enum class State { asleep, asking, busy, spinning };

    struct Worker {
        State state = State::asleep;
        long claim = -1; // its claim in the pool's slice; -1: none left
        Ahead action = Ahead::piece;
    };

    int compressorCount() const {
        return h.png == PngWriting::bands && h.threads > 1 ? h.threads : 0;
    }
    int sliceCount() const { return static_cast<int>(claims.size()); }
    bool claimable() const {
        return unclaimed < sliceCount() && unclaimed < released + h.slicesHeld;
    }
    Worker& worker(int w) { return workers[static_cast<size_t>(w)]; }

    // What the thread's stretch costs, chosen as a core takes it.
    double start(int thread) {
        if (thread < encoder)
            return startWorker(thread);
        if (thread == encoder)
            return encoderSeconds();
        return startCompressing(thread);
    }

    void finish(int thread) {
        if (thread < encoder)
            finishWorker(thread);
        else if (thread == encoder)
            finishEncoderTask();
        else
            finishCompressing(thread);
    }

    // The pool's threads.

    double startWorker(int w) {
        worker(w).state = State::busy;
        if (w != 0 || worker(0).action == Ahead::piece)
            return startPiece(w);
        const Ahead action = worker(0).action;
        worker(0).action = Ahead::piece;
        if (action == Ahead::proceed)
            sliceDone();
        return claimNext() ? startPiece(0) : 0.0;
    }

    double startPiece(int w) {
        const std::vector<double>& slice = claims[static_cast<size_t>(poolSlice)];
        if (nextClaim >= slice.size()) {
            worker(w).claim = -1;
            return 0.0;
        }
        worker(w).claim = static_cast<long>(nextClaim);
        return slice[nextClaim++];
    }

    // The thread that runs ahead, on its core: the next slice whose buffer
    // is free, to every thread of the pool; false when there is none, and
    // it waits for the encoder's thread to free one.
    bool claimNext() {
        if (poolSlice >= 0 || !claimable()) {
            aheadWaits = unclaimed < sliceCount();
            worker(0).claim = -1;
            return false;
        }
        poolSlice = unclaimed++;
        nextClaim = 0;
        workersOut = encoder;
        for (int w = 1; w < encoder; ++w) {
            if (worker(w).state == State::spinning) {
                worker(w).state = State::busy;
                cores.run(w, startPiece(w));
            } else {
                worker(w).state = State::asking;
                cores.ask(w);
            }
        }
        return true;
    }

    void finishWorker(int w) {
        Worker& self = worker(w);
        if (self.state == State::spinning || (w == 0 && poolSlice < 0)) {
            // Its spin ran out, or the one that runs ahead found no slice.
            self.state = State::asleep;
            cores.release(w);
            return;
        }
        const double piece = startPiece(w);
        if (self.claim >= 0)
            cores.run(w, piece);
        else
            returned(w);
    }

    // A pool thread found nothing left of the slice. The one that runs
    // ahead waits for the others, spinning and then asleep, and goes on
    // once the last is back; the others watch for the next slice.
    void returned(int w) {
        const bool last = --workersOut == 0;
        if (w == 0) {
            if (last)
                proceedOnCore();
            else
                spinOrSleep(0);
            return;
        }
        // Spinning, it takes the next slice at once if the one that runs
        // ahead posts it now.
        spinOrSleep(w);
        if (!last)
            return;
        if (worker(0).state == State::spinning) {
            proceedOnCore();
        } else {
            worker(0).action = Ahead::proceed;
            worker(0).state = State::asking;
            cores.ask(0);
        }
    }

    // The thread that runs ahead, on the core it was spinning on or has
    // just run on.
    void proceedOnCore() {
        worker(0).state = State::busy;
        sliceDone();
        if (claimNext()) {
            cores.run(0, startPiece(0));
        } else {
            worker(0).state = State::asleep;
            cores.release(0);
        }
    }

    void spinOrSleep(int w) {
        if (h.spin > 0.0) {
            worker(w).state = State::spinning;
            cores.spin(w, h.spin);
        } else {
            worker(w).state = State::asleep;
            cores.release(w);
        }
    }

    void sliceDone() {
        done[static_cast<size_t>(poolSlice)] = 1;
        poolSlice = -1;
        if (blocked == Blocked::onSlice) {
            blocked = Blocked::no;
            encoderStep();
        }
    }

    // The encoder's thread, deciding at once what it does next; the thread
    // that runs ahead, waiting for a buffer, is woken by what it did, and
    // so comes after it.
    void encoderStep() {
        encoderDecides();
        if (aheadWaits && claimable() && worker(0).state == State::asleep) {
            aheadWaits = false;
            worker(0).action = Ahead::claim;
            worker(0).state = State::asking;
            cores.ask(0);
        }
    }

    void encoderDecides() {
        // Bands are written in order, each once it is compressed.
        while (!inFlight.empty() &&
               (inFlight.size() >= 2 * static_cast<size_t>(h.threads) || row == work.height())) {
            if (!bandDone[static_cast<size_t>(inFlight.front())]) {
                blocked = Blocked::onBand;
                return;
            }
            inFlight.pop_front();
        }
        if (row == work.height()) {
            written = cores.now();
            return;
        }
        if (row == sliceEnd) {
            released = current + 1;
            if (!done[static_cast<size_t>(current + 1)]) {
                if (h.encoderHelps && claimable()) {
                    helping = unclaimed++;
                    queue(Task::help);
                } else {
                    blocked = Blocked::onSlice;
                }
                return;
            }
            ++current;
            sliceEnd = std::min(sliceEnd + h.sliceRows, work.height());
        }
        copyEnd = sliceEnd;
        if (h.png == PngWriting::bands)
            copyEnd = std::min(copyEnd, (row / work.bandRows + 1) * work.bandRows);
        queue(Task::copy);
    }

    // On its core, the encoder's thread goes straight on to its next task.
    void queue(Task t) {
        task = t;
        if (encoderOnCore)
            cores.run(encoder, encoderSeconds());
        else
            cores.ask(encoder);
    }

    double encoderSeconds() const {
        switch (task) {
        case Task::copy: {
            double seconds = 0.0;
            for (int r = row; r < copyEnd; ++r)
                seconds +=
                    work.rowCopy[static_cast<size_t>(r)] +
                    (h.png == PngWriting::libpng ? work.rowLibpng[static_cast<size_t>(r)] : 0.0);
            return seconds;
        }
        case Task::help: return sum(claims[static_cast<size_t>(helping)]);
        case Task::compress: return work.bandCompress[static_cast<size_t>(inFlight.back())];
        case Task::none: break;
        }
        return 0.0;
    }

    void finishEncoderTask() {
        encoderOnCore = true;
        const Task finished = task;
        task = Task::none;
        switch (finished) {
        case Task::copy:
            row = copyEnd;
            if (h.png == PngWriting::bands && (row % work.bandRows == 0 || row == work.height()))
                addBand();
            break;
        case Task::help:
            done[static_cast<size_t>(helping)] = 1;
            ++helped;
            break;
        case Task::compress: bandDone[static_cast<size_t>(inFlight.back())] = 1; break;
        case Task::none: break;
        }
        if (task == Task::none)
            encoderStep();
        encoderOnCore = false;
        if (task == Task::none)
            cores.release(encoder);
    }

    // The band just pulled goes to the task threads; with one thread, the
    // encoder's thread compresses it in place.
    void addBand() {
        const int band = nextBand++;
        inFlight.push_back(band);
        if (compressorCount() == 0) {
            queue(Task::compress);
            return;
        }
        bandQueue.push_back(band);
        if (!idleCompressors.empty()) {
            cores.ask(idleCompressors.back());
            idleCompressors.pop_back();
        }
    }

    int& compressorBand(int thread) {
        return compressing[static_cast<size_t>(thread - encoder - 1)];
    }

    double startCompressing(int thread) {
        if (bandQueue.empty()) {
            compressorBand(thread) = -1;
            return 0.0;
        }
        compressorBand(thread) = bandQueue.front();
        bandQueue.pop_front();
        return work.bandCompress[static_cast<size_t>(compressorBand(thread))];
    }

    void finishCompressing(int thread) {
        const int band = compressorBand(thread);
        if (band >= 0) {
            bandDone[static_cast<size_t>(band)] = 1;
            if (blocked == Blocked::onBand) {
                blocked = Blocked::no;
                encoderStep();
            }
        }
        if (!bandQueue.empty()) {
            cores.run(thread, startCompressing(thread));
        } else {
            idleCompressors.push_back(thread);
            cores.release(thread);
        }
    }

    const RenderWork& work;
    HandOut h;
    std::vector<std::vector<double>> claims;
    const int encoder; // the encoder's thread's number, and the pool's size
    ReplayCores cores;

    // BandPipeline's state.
    int unclaimed = 0, released = 0;
    std::vector<char> done;
    bool aheadWaits = false; // for a buffer to come free

    // The pool: the slice it is on, its next claim, its threads not yet
    // returned from it.
    std::vector<Worker> workers;
    int poolSlice = -1;
    size_t nextClaim = 0;
    int workersOut = 0;

    // The encoder's thread.
    double written = 0.0; // when it wrote the last band
    bool encoderOnCore = false;
    Task task = Task::none;
    Blocked blocked = Blocked::no;
    int row = 0, current = -1, sliceEnd = 0, copyEnd = 0;
    int helping = -1, helped = 0;

    // The bands.
    int nextBand = 0;
    std::deque<int> inFlight, bandQueue;
    std::vector<char> bandDone;
    std::vector<int> compressing; // each task thread's band; -1: none
    std::vector<int> idleCompressors;
};

} // namespace

Replayed replayRender(const RenderWork& work, const HandOut& handOut) {
    return Replay(work, handOut).run();
}

double idealSeconds(const RenderWork& work, const HandOut& h) {
    double total = 0.0, longest = 0.0;
    for (const std::vector<double>& slice : sliceClaims(work, h))
        for (double claim : slice) {
            total += claim;
            longest = std::max(longest, claim);
        }
    double chain = sum(work.rowCopy);
    total += chain;
    if (h.png == PngWriting::libpng) {
        total += sum(work.rowLibpng);
        chain += sum(work.rowLibpng);
    } else {
        total += sum(work.bandCompress);
        for (double band : work.bandCompress)
            longest = std::max(longest, band);
        if (!work.bandCompress.empty())
            chain += work.bandCompress.back();
    }
    const int cores = std::max(1, std::min(h.threads, h.cores));
    return std::max({total / cores, chain, longest});
}
