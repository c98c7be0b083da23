// The orbit of one point at full precision, kept as doubles: what every texel of a deep view is measured against.
#include "fractal/deep/ReferenceOrbit.h"

#include "fractal/precise/MpfrNumber.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this binary exponent a value is kept in extended range as well.
constexpr long tinyExponent = -1000;

bool isTiny(mpfr_srcptr value) {
    return !mpfr_zero_p(value) && mpfr_get_exp(value) < tinyExponent;
}

// The few numbers of the iteration.
struct Registers {
    explicit Registers(long bits)
        : x(bits), y(bits), cx(bits), cy(bits), x2(bits), y2(bits), xy(bits), r2(bits) {}
    MpfrNumber x, y, cx, cy, x2, y2, xy, r2;
};

void keep(const Registers& r, ReferenceOrbit& orbit) {
    orbit.values.push_back(mpfr_get_d(r.x.get(), MPFR_RNDN));
    orbit.values.push_back(mpfr_get_d(r.y.get(), MPFR_RNDN));
    if (isTiny(r.x.get()) || isTiny(r.y.get()))
        orbit.tiny.emplace_back(orbit.last(),
                                ComplexExp{toFloatExp(r.x.get()), toFloatExp(r.y.get())});
}

// Whether the latest entry escaped; keeps its gap to the bailout if it is near.
bool escaped(Registers& r, int bailout, ReferenceOrbit& orbit) {
    mpfr_sqr(r.x2.get(), r.x.get(), MPFR_RNDN);
    mpfr_sqr(r.y2.get(), r.y.get(), MPFR_RNDN);
    mpfr_add(r.r2.get(), r.x2.get(), r.y2.get(), MPFR_RNDN);
    mpfr_sub_si(r.xy.get(), r.r2.get(), bailout, MPFR_RNDN);
    const double gap = mpfr_get_d(r.xy.get(), MPFR_RNDN);
    if (std::fabs(gap) < bailout * 0x1p-30)
        orbit.nearBailout.emplace_back(orbit.last(), gap);
    return mpfr_cmp_si(r.r2.get(), bailout) >= 0;
}

void clear(ReferenceOrbit& orbit) {
    orbit = ReferenceOrbit();
}

} // namespace

ComplexExp ReferenceOrbit::at(long long m) const {
    const auto found = std::lower_bound(
        tiny.begin(), tiny.end(), m,
        [](const std::pair<long long, ComplexExp>& entry, long long index) { return entry.first < index; });
    if (found != tiny.end() && found->first == m)
        return found->second;
    return ComplexExp{FloatExp(re(m)), FloatExp(im(m))};
}

const double* ReferenceOrbit::bailoutGap(long long m) const {
    const auto found = std::lower_bound(
        nearBailout.begin(), nearBailout.end(), m,
        [](const std::pair<long long, double>& entry, long long index) { return entry.first < index; });
    return found != nearBailout.end() && found->first == m ? &found->second : nullptr;
}

bool computeReferenceOrbit(const OrbitSeed& seed, long bits, long long maxIterations, int bailout,
                           ReferenceOrbit& orbit, const std::atomic<bool>* cancel,
                           OrbitProgress* progress) {
    clear(orbit);
    Registers r(bits);
    if (!r.x.set(seed.startX) || !r.y.set(seed.startY) || !r.cx.set(seed.constantX) ||
        !r.cy.set(seed.constantY))
        return false;
    // All at once: growing by doubling could hold twice what the limit needs.
    orbit.values.reserve(2 * static_cast<std::size_t>(maxIterations + 2));
    keep(r, orbit);
    mpfr_sqr(r.x2.get(), r.x.get(), MPFR_RNDN);
    mpfr_sqr(r.y2.get(), r.y.get(), MPFR_RNDN);
    for (long long k = 0; k <= maxIterations; ++k) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            clear(orbit);
            return false;
        }
        if (progress && (k & 1023) == 0)
            progress->iterations.store(k, std::memory_order_relaxed);
        // x2 and y2 hold the squares of the latest entry: the escape test
        // below made them, for the next step as well.
        mpfr_mul(r.xy.get(), r.x.get(), r.y.get(), MPFR_RNDN);
        mpfr_sub(r.x.get(), r.x2.get(), r.y2.get(), MPFR_RNDN);
        mpfr_add(r.x.get(), r.x.get(), r.cx.get(), MPFR_RNDN);
        mpfr_mul_2ui(r.xy.get(), r.xy.get(), 1, MPFR_RNDN);
        mpfr_add(r.y.get(), r.xy.get(), r.cy.get(), MPFR_RNDN);
        keep(r, orbit);
        if (escaped(r, bailout, orbit))
            break;
    }
    if (progress)
        progress->iterations.store(orbit.length(), std::memory_order_relaxed);
    return true;
}
