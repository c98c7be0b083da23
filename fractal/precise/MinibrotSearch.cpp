// The search for the minibrot nearest a view's centre: the centre's disc, then grids over the view.
#include "fractal/precise/MinibrotSearch.h"

#include "fractal/precise/DiscSearch.h"
#include "fractal/precise/GridSearch.h"
#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseView.h"

#include <algorithm>

namespace {

// Where the search looks once the centre's disc yields nothing (the centre
// lies inside a minibrot's own cardioid, whose nucleus Newton's method keeps
// returning): the centres of the cells of a gridCells x gridCells grid over
// the view, the nearest first, each the middle of a disc that covers its
// cell. A cell whose centre escapes yields nothing, however near a minibrot
// lies: when the coarse grid finds none, a finer one looks again.
constexpr int gridSizes[] = {5, 9};

} // namespace

MinibrotOutcome findMinibrot(const MinibrotQuery& query, FoundMinibrot& found,
                             MinibrotProgress* progress, const std::atomic<bool>* cancel) {
    const SearchStop stop(cancel, query.seconds);
    const DiscSettings settings(query);
    DiscSearch centre(query.centre, halvedText(query.width, 1, query.bits));
    const MinibrotOutcome atCentre = searchDisc(centre, settings, found, progress, &stop);
    if (atCentre != MinibrotOutcome::none)
        return atCentre;
    for (int cells : gridSizes) {
        const MinibrotOutcome outcome = searchGrid(settings, cells, found, progress, stop);
        if (outcome != MinibrotOutcome::none)
            return outcome;
    }
    return MinibrotOutcome::none;
}

long long minibrotIterations(long long period, long long ownLimit) {
    const long long perPeriod = period * minibrotIterationsPerPeriod;
    return std::min(std::max(ownLimit, perPeriod), maxIterationLimit);
}

std::string halfwayZoom(const std::string& viewHeight, const std::string& zoom) {
    MpfrNumber a(64), b(64);
    a.set(viewHeight);
    b.set(zoom);
    mpfr_ui_div(a.get(), 4, a.get(), MPFR_RNDN);
    mpfr_mul(a.get(), a.get(), b.get(), MPFR_RNDN);
    mpfr_sqrt(a.get(), a.get(), MPFR_RNDN);
    return decimalText(a.get(), 6);
}

long long lastPeriodFor(long long iterationLimit) { return std::max(4 * iterationLimit, 10000LL); }

std::string minibrotSizeText(const ComplexExp& size, int digits) {
    const FloatExp norm = size.norm();
    MpfrNumber x(64);
    mpfr_set_d(x.get(), norm.mantissa, MPFR_RNDN);
    mpfr_mul_2si(x.get(), x.get(), norm.exponent, MPFR_RNDN);
    mpfr_sqrt(x.get(), x.get(), MPFR_RNDN);
    return decimalText(x.get(), static_cast<std::size_t>(digits));
}
