// The search for the minibrot nearest a view's centre: a period, its nucleus, checks, the size.
#pragma once

#include "fractal/precise/Minibrot.h"

#include <atomic>
#include <string>

// Where a search looks: a view of the Mandelbrot set, its numbers as exact
// decimal text.
struct MinibrotQuery {
    ComplexText centre;
    std::string width, height; // of the part of the plane shown
    long bits = 128;           // the view's own precision
    long long lastPeriod = 0;  // the longest period tried
    double seconds = 0.0;      // how long the search may take; 0: as long as it needs
};

struct FoundMinibrot {
    ComplexText nucleus; // to the digits that its own view needs
    long long period = 0;
    ComplexExp size;  // s: |s| the size, arg(s) the rotation
    std::string zoom; // 1 / |s|: a frame's height spans 4 |s|
    int newtonSteps = 0;
};

// How far a search has come, for a panel on another thread.
struct MinibrotProgress {
    enum Stage { period, nucleus };
    std::atomic<int> stage{period};
    std::atomic<long long> candidatePeriod{0}; // 0 while the ball method runs
    std::atomic<int> tries{0};                 // candidates tried and turned down
};

// timedOut: `seconds` passed before anything was found.
enum class MinibrotOutcome { found, none, cancelled, timedOut };

// The minibrot nearest the view's centre that lies within it and is at
// least twice as deep, so that the view's own minibrot (when the view shows
// one whole) is passed over for the next. Periods are tried in order by the
// ball method over a disc as wide as the view; for each, Newton's method
// from the centre, at the view's precision plus a margin. A nucleus outside
// the view, with |c| >= 4, of a shorter true period than the one tried, or
// too shallow, sends the search on to the next period. The nucleus found is
// refined at the precision its own size needs. When the centre's disc gives
// nothing, discs over a grid of cells, on every core. Past the query's
// `seconds` the search ends: with the best find on the grid by then, or
// timedOut.
MinibrotOutcome findMinibrot(const MinibrotQuery& query, FoundMinibrot& found,
                             MinibrotProgress* progress = nullptr,
                             const std::atomic<bool>* cancel = nullptr);

// The longest period a search from a view drawn with `iterationLimit`
// tries: a minibrot the view shows whole has a period well within its
// limit, and one of the view's deeper finds may take a few times as long.
long long lastPeriodFor(long long iterationLimit);

// |s| to `digits` significant digits, "4.125e-20", whatever its exponent.
std::string minibrotSizeText(const ComplexExp& size, int digits);

// The zoom halfway in depth from a view `viewHeight` high (a zoom of 4 /
// viewHeight) to one of `zoom`: their geometric mean, where a minibrot's
// embedded Julia set shows.
std::string halfwayZoom(const std::string& viewHeight, const std::string& zoom);

// The iteration limit that shows a minibrot of period `period` whole: at
// least `ownLimit`, and at least minibrotIterationsPerPeriod periods, at
// most maxIterationLimit.
long long minibrotIterations(long long period, long long ownLimit);
// Measured on a minibrot of period 252 framed 4 |s| high, against a limit of
// 256 periods: at 16 periods 2.1% of the texels still show as inside (the
// cardioid a blob with a black fringe), at 32 0.7%, at 64 0.25% (the
// cardioid and its bulbs clean).
constexpr long long minibrotIterationsPerPeriod = 64;
