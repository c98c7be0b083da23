// One disc's search for a minibrot, a step at a time.
#include "fractal/precise/DiscSearch.h"

#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseView.h"
#include "fractal/precise/Satellite.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Periods tried and turned down before a disc gives up: each costs Newton's
// method at its period, and a view holds its minibrot within the first few.
constexpr int maxTries = 24;

// Newton's first tolerance: this fraction of the view's height, far below
// a pixel of it.
constexpr long viewToleranceBits = 24;

// The nucleus is refined to this fraction of its minibrot's size, far below
// a pixel of the view that frames it (4 |s| high).
constexpr long sizeToleranceBits = 40;

double log2Of(const FloatExp& value) {
    return std::log2(std::fabs(value.mantissa)) + value.exponent;
}

FloatExp valueOf(const std::string& text) {
    MpfrNumber x(64);
    x.set(text);
    return toFloatExp(x.get());
}

// |a - b| <= extent / 2, the three numbers decimal text.
bool withinHalf(const std::string& a, const std::string& b, const std::string& extent, long bits) {
    MpfrNumber x(bits), y(bits), half(bits);
    x.set(a);
    y.set(b);
    half.set(extent);
    mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_abs(x.get(), x.get(), MPFR_RNDN);
    mpfr_div_2ui(half.get(), half.get(), 1, MPFR_RNDN);
    return mpfr_lessequal_p(x.get(), half.get()) != 0;
}

bool withinView(const ComplexText& c, const MinibrotQuery& q, long bits) {
    if (!withinHalf(c.re, q.centre.re, q.width, bits) ||
        !withinHalf(c.im, q.centre.im, q.height, bits))
        return false;
    const double re = std::strtod(c.re.c_str(), nullptr), im = std::strtod(c.im.c_str(), nullptr);
    return re * re + im * im < 16.0;
}

// A minibrot worth the trip: its frame (4 |s| high) at most half the view's height.
bool deepEnough(const ComplexExp& size, const MinibrotQuery& q) {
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

void report(MinibrotProgress* progress, MinibrotProgress::Stage stage, long long period) {
    if (!progress)
        return;
    progress->candidatePeriod.store(period);
    progress->stage.store(stage);
}

// Bulbs on bulbs climbed before giving up.
constexpr int maxClimb = 8;

// Whether a nucleus makes a find: within the view, deep enough, and a
// minibrot. A bulb's find is the minibrot it grows on: the component it
// hangs on, found by Newton's method at that one's period, and so up
// through bulbs on bulbs. A person who points at a bulb of a minibrot
// wants the minibrot.
bool judge(Candidate& k, const MinibrotQuery& query, const std::string& tolerance, long bits,
           const SearchStop* stop) {
    for (int level = 0; level < maxClimb; ++level) {
        if (!withinView(k.c, query, bits))
            return false;
        k.size = minibrotSize(k.c, k.period, bits, stop);
        if (!deepEnough(k.size, query))
            return false;
        const double log2Size = 0.5 * log2Of(k.size.norm());
        const long long parent =
            satelliteParent(k.c, k.period, log2Size, satelliteBits(log2Size, bits), stop);
        if (parent == 0)
            return true;
        Nucleus up;
        if (!newtonNucleus(k.c, parent, tolerance, bits, up, stop) ||
            truePeriod(up.c, parent, tolerance, bits, stop) != parent)
            return false;
        k = Candidate{up.c, parent, ComplexExp{}, k.steps + up.steps};
    }
    return false;
}

} // namespace

std::string halvedText(const std::string& text, long shift, long bits) {
    MpfrNumber x(bits);
    x.set(text);
    mpfr_div_2si(x.get(), x.get(), shift, MPFR_RNDN);
    return decimalText(x.get(), 20);
}

MinibrotOutcome stoppedOutcome(const SearchStop& stop) {
    return stop.cancelled() ? MinibrotOutcome::cancelled : MinibrotOutcome::timedOut;
}

DiscSettings::DiscSettings(const MinibrotQuery& q)
    : query(q), newtonBits(q.bits + 64),
      tolerance(halvedText(q.height, viewToleranceBits, q.bits)) {}

DiscSearch::DiscSearch(ComplexText centreOfDisc, std::string radiusOfDisc)
    : centre(std::move(centreOfDisc)), radius(std::move(radiusOfDisc)) {}

bool DiscSearch::open() const { return !closed && tries < maxTries; }

long long DiscSearch::nextPeriod(const DiscSettings& settings, long long last,
                                 MinibrotProgress* progress, const SearchStop* stop) {
    if (!open() || nextFirst > last)
        return 0;
    report(progress, MinibrotProgress::period, 0);
    const long long period =
        ballPeriod(centre, radius, {nextFirst, last}, settings.query.bits, stop);
    if (period > 0)
        nextFirst = period + 1;
    else
        closed = !stopsNow(stop);
    return period;
}

bool DiscSearch::tryPeriod(long long period, const DiscSettings& settings, Candidate& passed,
                           MinibrotProgress* progress, const SearchStop* stop) {
    ++tries;
    report(progress, MinibrotProgress::nucleus, period);
    Nucleus nucleus;
    const bool converged =
        newtonNucleus(centre, period, settings.tolerance, settings.newtonBits, nucleus, stop);
    if (stopsNow(stop))
        return false;
    if (progress)
        ++progress->tries;
    if (!converged)
        return false;
    // Newton's first step stayed within the tolerance: the disc's centre
    // is a nucleus itself (the view is centred on its minibrot). Every
    // multiple of its period comes back to it, so once it is turned down
    // the disc has nothing else to give.
    const bool atCentre = nucleus.steps == 1;
    Candidate candidate{nucleus.c, period, ComplexExp{}, nucleus.steps};
    const bool passes =
        truePeriod(nucleus.c, period, settings.tolerance, settings.newtonBits, stop) == period &&
        judge(candidate, settings.query, settings.tolerance, settings.newtonBits, stop);
    // Checks cut short pass nothing: a bulb's parent not yet found reads
    // as none.
    if (stopsNow(stop))
        return false;
    if (!passes) {
        closed = closed || atCentre;
        return false;
    }
    passed = candidate;
    return true;
}

bool refineCandidate(const Candidate& candidate, const DiscSettings& settings, FoundMinibrot& found,
                     const SearchStop* stop) {
    const double log2Size = 0.5 * log2Of(candidate.size.norm());
    found = FoundMinibrot{candidate.c, candidate.period, candidate.size, zoomOfSize(log2Size),
                          candidate.steps};
    const long refined = std::max(settings.newtonBits, bitsForSize(log2Size));
    MpfrNumber tolerance(refined);
    mpfr_set_ui(tolerance.get(), 1, MPFR_RNDN);
    mpfr_mul_2si(tolerance.get(), tolerance.get(),
                 static_cast<long>(std::floor(log2Size)) - sizeToleranceBits, MPFR_RNDN);
    Nucleus nucleus;
    if (!newtonNucleus(found.nucleus, found.period, decimalText(tolerance.get(), 3), refined,
                       nucleus, stop))
        return false;
    found.newtonSteps += nucleus.steps;
    const std::size_t digits =
        static_cast<std::size_t>(std::ceil((-log2Size + sizeToleranceBits + 2) * std::log10(2.0))) +
        2;
    MpfrNumber x(refined);
    x.set(nucleus.c.re);
    found.nucleus.re = decimalText(x.get(), digits);
    x.set(nucleus.c.im);
    found.nucleus.im = decimalText(x.get(), digits);
    return true;
}

MinibrotOutcome searchDisc(DiscSearch& disc, const DiscSettings& settings, FoundMinibrot& found,
                           MinibrotProgress* progress, const SearchStop* stop) {
    while (disc.open()) {
        const long long period =
            disc.nextPeriod(settings, settings.query.lastPeriod, progress, stop);
        if (stopsNow(stop))
            return stoppedOutcome(*stop);
        if (period == 0)
            return MinibrotOutcome::none;
        Candidate candidate;
        if (disc.tryPeriod(period, settings, candidate, progress, stop) &&
            refineCandidate(candidate, settings, found, stop))
            return MinibrotOutcome::found;
        if (stopsNow(stop))
            return stoppedOutcome(*stop);
    }
    return MinibrotOutcome::none;
}
