// The antialiasing refinement of a finished picture: pass after pass of samples, evaluated ahead of the window on threads of their own.
#include "fractal/Refinement.h"

#include "fractal/Engines.h"
#include "fractal/platform/Seconds.h"
#include "fractal/numbers/MpfrNumber.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

constexpr double bandSeconds = 0.05;
// The first band is small, so that the first refined rows show at once.
constexpr int firstBandRows = 2;
// At most this many samples a band: some megabytes of scratch.
constexpr int bandSamples = 1 << 18;

int mostRows(const Picture& picture, int k) {
    return std::max(1, bandSamples / (picture.grid.columns * k * k));
}

int retunedRows(int rows, double took, int most) {
    if (took < bandSeconds / 2)
        return std::min(rows * 2, most);
    if (took > bandSeconds * 2)
        return std::max(rows / 2, 1);
    return std::min(rows, most);
}

} // namespace

void RefinementProgress::paint(const RefinedBand& band, int rows) {
    pass = band.pass;
    nextRow = band.firstRow + band.rowCount;
    if (nextRow < rows)
        return;
    pass = nextSamplePass(pass);
    nextRow = 0;
}

Refinement::~Refinement() { stop(); }

void Refinement::start(RefinementStart from) {
    stop();
    cancel.store(false);
    worker = std::thread([this, from = std::move(from)] { run(from); });
}

void Refinement::stop() {
    cancel.store(true);
    if (worker.joinable())
        worker.join();
    std::lock_guard<std::mutex> lock(mutex);
    finished.clear();
    ended = false;
    endedWith = nullptr;
}

bool Refinement::awaitBands(double seconds, bool untilEnd) {
    std::unique_lock<std::mutex> lock(mutex);
    return bandDone.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return ended || (!untilEnd && !finished.empty()); });
}

bool Refinement::take(std::vector<RefinedBand>& bands) {
    bands.clear();
    std::lock_guard<std::mutex> lock(mutex);
    for (RefinedBand& band : finished)
        bands.push_back(std::move(band));
    finished.clear();
    return ended;
}

const char* Refinement::failure() {
    std::lock_guard<std::mutex> lock(mutex);
    return endedWith;
}

void Refinement::run(const RefinementStart& from) {
    // A deep engine's prepare() takes the view's scale in MPFR here.
    const MpfrThreadCaches freedOnReturn;
    failed = nullptr;
    if (prepareEngine(from))
        refinePasses(from);
    end(cancel.load() ? nullptr : failed);
}

bool Refinement::prepareEngine(const RefinementStart& from) {
    const Picture fine = samplePicture(from.picture, from.pass);
    if (!engine || engineDeep != fine.deep || engineOrbits != from.orbits) {
        // A build of the engine before, if any, is abandoned with it.
        engine.reset();
        try {
            engine = engineFor(fine, 0, from.orbits);
        } catch (const std::system_error&) {
            failed = "no thread to spare";
            return false;
        }
        engineDeep = fine.deep;
        engineOrbits = from.orbits;
    }
    // The same reference as before is kept, built or under way.
    engine->prepare(fine);
    while (!engine->awaitPreparation(bandSeconds))
        if (cancel.load())
            return false;
    if (engine->ready())
        return true;
    failed = preparationText(engine->preparation());
    return false;
}

void Refinement::refinePasses(const RefinementStart& from) {
    const Picture& picture = from.picture;
    engine->cancelWith(&cancel);
    int rows = firstBandRows;
    for (int k = from.pass, row = from.firstRow; k != 0; k = nextSamplePass(k), row = 0) {
        while (row < picture.grid.rows) {
            RefinedBand band;
            band.pass = k;
            band.firstRow = row;
            band.rowCount = std::min(std::min(rows, mostRows(picture, k)), picture.grid.rows - row);
            const auto began = std::chrono::steady_clock::now();
            refiner.refine(*engine, picture, from.colours, band);
            if (cancel.load()) {
                engine->cancelWith(nullptr);
                return;
            }
            rows = retunedRows(band.rowCount, secondsSince(began), mostRows(picture, k));
            row += band.rowCount;
            hand(std::move(band));
        }
        // The next pass has four times the samples a row.
        rows = std::max(rows / 4, 1);
    }
    engine->cancelWith(nullptr);
}

void Refinement::hand(RefinedBand band) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(std::move(band));
    }
    bandDone.notify_all();
}

void Refinement::end(const char* why) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
        endedWith = why;
    }
    bandDone.notify_all();
}
