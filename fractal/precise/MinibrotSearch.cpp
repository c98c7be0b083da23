// The search for the minibrot nearest a view's centre: a period, its nucleus, checks, the size.
#include "fractal/precise/MinibrotSearch.h"

#include "fractal/precise/MpfrNumber.h"
#include "fractal/precise/PreciseView.h"
#include "fractal/precise/Satellite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Candidates turned down before the search gives up: each costs Newton's
// method at its period, and a view holds its minibrot within the first few.
constexpr int maxTries = 24;

// Newton's first tolerance: this fraction of the view's height, far below
// a pixel of it.
constexpr long viewToleranceBits = 24;

// The nucleus is refined to this fraction of its minibrot's size, far below
// a pixel of the view that frames it (4 |s| high).
constexpr long sizeToleranceBits = 40;

double log2Of(const FloatExp &value) {
    return std::log2(std::fabs(value.mantissa)) + value.exponent;
}

// `text` / 2^shift, as decimal text.
std::string halvedText(const std::string &text, long shift, long bits) {
    MpfrNumber x(bits);
    x.set(text);
    mpfr_div_2si(x.get(), x.get(), shift, MPFR_RNDN);
    return decimalText(x.get(), 20);
}

FloatExp valueOf(const std::string &text) {
    MpfrNumber x(64);
    x.set(text);
    return toFloatExp(x.get());
}

// |a - b| <= extent / 2, the three numbers decimal text.
bool withinHalf(const std::string &a, const std::string &b, const std::string &extent, long bits) {
    MpfrNumber x(bits), y(bits), half(bits);
    x.set(a);
    y.set(b);
    half.set(extent);
    mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_abs(x.get(), x.get(), MPFR_RNDN);
    mpfr_div_2ui(half.get(), half.get(), 1, MPFR_RNDN);
    return mpfr_lessequal_p(x.get(), half.get()) != 0;
}

bool withinView(const ComplexText &c, const MinibrotQuery &q, long bits) {
    if (!withinHalf(c.re, q.centre.re, q.width, bits) ||
        !withinHalf(c.im, q.centre.im, q.height, bits))
        return false;
    const double re = std::strtod(c.re.c_str(), nullptr), im = std::strtod(c.im.c_str(), nullptr);
    return re * re + im * im < 16.0;
}

// A minibrot worth the trip: its frame (4 |s| high) at most half the view's height.
bool deepEnough(const ComplexExp &size, const MinibrotQuery &q) {
    const double log2Size = 0.5 * log2Of(size.norm());
    return std::isfinite(log2Size) && log2Size + 2.0 <= log2Of(valueOf(q.height)) - 1.0;
}

// The bits and decimal digits that hold a nucleus to 2^-sizeToleranceBits
// of its size, next to a centre below 4 in magnitude.
long bitsForSize(double log2Size) {
    return static_cast<long>(std::ceil(-log2Size)) + sizeToleranceBits + 2 + 64;
}

// Iterating the parent's cycle loses up to about half the bits of the
// size again (the orbit's partial products of 2 z grow to about
// 1 / sqrt|s|), on top of the size and the cycle's tolerance below it.
long satelliteBits(double log2Size, long bits) {
    return std::max(bits, 3 * static_cast<long>(std::ceil(-log2Size)) / 2 + 96);
}

std::string zoomOfSize(double log2Size) {
    MpfrNumber z(64);
    mpfr_set_ui(z.get(), 2, MPFR_RNDN);
    MpfrNumber e(64);
    mpfr_set_d(e.get(), -log2Size, MPFR_RNDN);
    mpfr_pow(z.get(), z.get(), e.get(), MPFR_RNDN);
    return decimalText(z.get(), 6);
}

// Newton's result again at the precision the minibrot's own size needs,
// rounded to the digits that hold it.
bool refine(FoundMinibrot &found, double log2Size, long bits, const std::atomic<bool> *cancel) {
    const long refined = std::max(bits, bitsForSize(log2Size));
    MpfrNumber tolerance(refined);
    mpfr_set_ui(tolerance.get(), 1, MPFR_RNDN);
    mpfr_mul_2si(tolerance.get(), tolerance.get(),
                 static_cast<long>(std::floor(log2Size)) - sizeToleranceBits, MPFR_RNDN);
    Nucleus nucleus;
    if (!newtonNucleus(found.nucleus, found.period, decimalText(tolerance.get(), 3), refined,
                       nucleus, cancel))
        return false;
    found.newtonSteps += nucleus.steps;
    const std::size_t digits = static_cast<std::size_t>(
        std::ceil((-log2Size + sizeToleranceBits + 2) * std::log10(2.0))) + 2;
    MpfrNumber x(refined);
    x.set(nucleus.c.re);
    found.nucleus.re = decimalText(x.get(), digits);
    x.set(nucleus.c.im);
    found.nucleus.im = decimalText(x.get(), digits);
    return true;
}

bool cancelled(const std::atomic<bool> *cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

void report(MinibrotProgress *progress, MinibrotProgress::Stage stage, long long period) {
    if (!progress)
        return;
    progress->candidatePeriod.store(period);
    progress->stage.store(stage);
}

} // namespace

namespace {

struct Candidate {
    ComplexText c;
    long long period;
    ComplexExp size;
    int steps; // Newton's, so far
};

// Bulbs on bulbs climbed before giving up.
constexpr int maxClimb = 8;

// Whether a nucleus makes a find: within the view, deep enough, and a
// minibrot. A bulb's find is the minibrot it grows on: the component it
// hangs on, found by Newton's method at that one's period, and so up
// through bulbs on bulbs. A person who points at a bulb of a minibrot
// wants the minibrot.
bool judge(Candidate &k, const MinibrotQuery &query, const std::string &tolerance, long bits,
           const std::atomic<bool> *cancel) {
    for (int level = 0; level < maxClimb; ++level) {
        if (!withinView(k.c, query, bits))
            return false;
        k.size = minibrotSize(k.c, k.period, bits, cancel);
        if (!deepEnough(k.size, query))
            return false;
        const double log2Size = 0.5 * log2Of(k.size.norm());
        const long long parent =
            satelliteParent(k.c, k.period, log2Size, satelliteBits(log2Size, bits), cancel);
        if (parent == 0)
            return true;
        Nucleus up;
        if (!newtonNucleus(k.c, parent, tolerance, bits, up, cancel) ||
            truePeriod(up.c, parent, tolerance, bits, cancel) != parent)
            return false;
        k = Candidate{up.c, parent, ComplexExp{}, k.steps + up.steps};
    }
    return false;
}

// One disc's search: periods in order by the ball method over the disc,
// Newton's method from its centre for each, until a nucleus passes.
MinibrotOutcome searchDisc(const ComplexText &point, const std::string &radius,
                           const MinibrotQuery &query, FoundMinibrot &found,
                           MinibrotProgress *progress, const std::atomic<bool> *cancel) {
    const long newtonBits = query.bits + 64;
    const std::string tolerance = halvedText(query.height, viewToleranceBits, query.bits);
    long long first = 1;
    for (int tries = 0; tries < maxTries && first <= query.lastPeriod; ++tries) {
        report(progress, MinibrotProgress::period, 0);
        const long long period =
            ballPeriod(point, radius, {first, query.lastPeriod}, query.bits, cancel);
        if (cancelled(cancel))
            return MinibrotOutcome::cancelled;
        if (period == 0)
            return MinibrotOutcome::none;
        report(progress, MinibrotProgress::nucleus, period);
        first = period + 1;
        Nucleus nucleus;
        const bool converged = newtonNucleus(point, period, tolerance, newtonBits, nucleus, cancel);
        if (cancelled(cancel))
            return MinibrotOutcome::cancelled;
        if (progress)
            ++progress->tries;
        if (!converged || truePeriod(nucleus.c, period, tolerance, newtonBits, cancel) != period)
            continue;
        Candidate candidate{nucleus.c, period, ComplexExp{}, nucleus.steps};
        if (!judge(candidate, query, tolerance, newtonBits, cancel))
            continue;
        const double log2Size = 0.5 * log2Of(candidate.size.norm());
        found = FoundMinibrot{candidate.c, candidate.period, candidate.size, zoomOfSize(log2Size),
                              candidate.steps};
        if (refine(found, log2Size, newtonBits, cancel))
            return MinibrotOutcome::found;
        if (cancelled(cancel))
            return MinibrotOutcome::cancelled;
    }
    return MinibrotOutcome::none;
}

// centre + (dx width, dy height) of the view.
ComplexText offsetPoint(const MinibrotQuery &q, double dx, double dy) {
    MpfrNumber x(q.bits), y(q.bits), e(q.bits);
    x.set(q.centre.re);
    e.set(q.width);
    mpfr_mul_d(e.get(), e.get(), dx, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), e.get(), MPFR_RNDN);
    y.set(q.centre.im);
    e.set(q.height);
    mpfr_mul_d(e.get(), e.get(), dy, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), e.get(), MPFR_RNDN);
    return ComplexText{decimalText(x.get()), decimalText(y.get())};
}

// Distance from the view's centre, in heights, for choosing between finds.
double heightsFromCentre(const ComplexText &c, const MinibrotQuery &q) {
    MpfrNumber a(q.bits), b(q.bits), h(64);
    a.set(c.re);
    b.set(q.centre.re);
    mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
    const FloatExp dx = toFloatExp(a.get());
    a.set(c.im);
    b.set(q.centre.im);
    mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
    const FloatExp dy = toFloatExp(a.get());
    h.set(q.height);
    const FloatExp height = toFloatExp(h.get());
    return std::hypot((dx / height).toDouble(), (dy / height).toDouble());
}

// Where the search looks once the centre's disc yields nothing (the centre
// lies inside a minibrot's own cardioid, whose nucleus Newton's method keeps
// returning): the centres of the cells of a gridCells x gridCells grid over
// the view, the nearest first, each the middle of a disc that covers its
// cell. A cell whose centre escapes yields nothing, however near a minibrot
// lies: when the coarse grid finds none, a finer one looks again.
constexpr int gridSizes[] = {5, 9};

struct GridPoint {
    double dx, dy; // from the view's centre, in widths and heights
};

std::vector<GridPoint> gridPoints(int gridCells) {
    std::vector<GridPoint> points;
    for (int i = 0; i < gridCells; ++i)
        for (int j = 0; j < gridCells; ++j) {
            const double dx = (i + 0.5) / gridCells - 0.5, dy = (j + 0.5) / gridCells - 0.5;
            if (dx != 0.0 || dy != 0.0)
                points.push_back(GridPoint{dx, dy});
        }
    std::stable_sort(points.begin(), points.end(), [](const GridPoint &a, const GridPoint &b) {
        return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy;
    });
    return points;
}

// Half a cell's diagonal, as decimal text: the disc about a cell's centre
// that covers it.
std::string cellRadius(const MinibrotQuery &q, int gridCells) {
    MpfrNumber w(64), h(64);
    w.set(q.width);
    h.set(q.height);
    mpfr_hypot(w.get(), w.get(), h.get(), MPFR_RNDN);
    mpfr_div_si(w.get(), w.get(), 2 * gridCells, MPFR_RNDN);
    return decimalText(w.get(), 12);
}

// Away from the centre: the most prominent find on the grid (the shortest
// period), and of those the nearest.
MinibrotOutcome searchGrid(const MinibrotQuery &query, int cells, FoundMinibrot &found,
                           MinibrotProgress *progress, const std::atomic<bool> *cancel) {
    const std::string radius = cellRadius(query, cells);
    MinibrotQuery bounded = query; // no longer a period than the best find so far
    bool any = false;
    double bestDistance = 0.0;
    for (const GridPoint &cell : gridPoints(cells)) {
        FoundMinibrot candidate;
        const MinibrotOutcome outcome = searchDisc(offsetPoint(query, cell.dx, cell.dy), radius,
                                                   bounded, candidate, progress, cancel);
        if (outcome == MinibrotOutcome::cancelled)
            return outcome;
        if (outcome != MinibrotOutcome::found)
            continue;
        const double distance = heightsFromCentre(candidate.nucleus, query);
        if (!any || candidate.period < found.period ||
            (candidate.period == found.period && distance < bestDistance)) {
            found = candidate;
            bestDistance = distance;
            bounded.lastPeriod = found.period;
            any = true;
        }
    }
    return any ? MinibrotOutcome::found : MinibrotOutcome::none;
}

} // namespace

MinibrotOutcome findMinibrot(const MinibrotQuery &query, FoundMinibrot &found,
                             MinibrotProgress *progress, const std::atomic<bool> *cancel) {
    const MinibrotOutcome atCentre = searchDisc(query.centre, halvedText(query.width, 1, query.bits),
                                                query, found, progress, cancel);
    if (atCentre != MinibrotOutcome::none)
        return atCentre;
    for (int cells : gridSizes) {
        const MinibrotOutcome outcome = searchGrid(query, cells, found, progress, cancel);
        if (outcome != MinibrotOutcome::none)
            return outcome;
    }
    return MinibrotOutcome::none;
}

long long minibrotIterations(long long period, long long ownLimit) {
    const long long perPeriod = period * minibrotIterationsPerPeriod;
    return std::min(std::max(ownLimit, perPeriod), maxIterationLimit);
}

std::string halfwayZoom(const std::string &viewHeight, const std::string &zoom) {
    MpfrNumber a(64), b(64);
    a.set(viewHeight);
    b.set(zoom);
    mpfr_ui_div(a.get(), 4, a.get(), MPFR_RNDN);
    mpfr_mul(a.get(), a.get(), b.get(), MPFR_RNDN);
    mpfr_sqrt(a.get(), a.get(), MPFR_RNDN);
    return decimalText(a.get(), 6);
}

long long lastPeriodFor(long long iterationLimit) {
    return std::max(4 * iterationLimit, 10000LL);
}

std::string minibrotSizeText(const ComplexExp &size, int digits) {
    const FloatExp norm = size.norm();
    MpfrNumber x(64);
    mpfr_set_d(x.get(), norm.mantissa, MPFR_RNDN);
    mpfr_mul_2si(x.get(), x.get(), norm.exponent, MPFR_RNDN);
    mpfr_sqrt(x.get(), x.get(), MPFR_RNDN);
    return decimalText(x.get(), static_cast<std::size_t>(digits));
}
