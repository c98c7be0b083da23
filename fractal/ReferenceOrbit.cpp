// The orbit of one point at full precision, kept as doubles: what every texel of a deep view is measured against.
#include "fractal/ReferenceOrbit.h"

#include <mpfr.h>

namespace {

// The few MPFR numbers of the iteration, freed on every way out.
struct Registers {
    explicit Registers(long bits) {
        for (mpfr_t* r : {&x, &y, &cx, &cy, &x2, &y2, &xy, &r2})
            mpfr_init2(*r, bits);
    }
    ~Registers() {
        for (mpfr_t* r : {&x, &y, &cx, &cy, &x2, &y2, &xy, &r2})
            mpfr_clear(*r);
    }
    // A copy would share the limbs, and both destructors would free them.
    Registers(const Registers&) = delete;
    Registers& operator=(const Registers&) = delete;

    mpfr_t x, y, cx, cy, x2, y2, xy, r2;
};

} // namespace

bool computeReferenceOrbit(const std::string& centerX, const std::string& centerY,
                           long bits, long long maxIterations, int bailout, ReferenceOrbit& orbit,
                           const std::atomic<bool>* cancel) {
    // Clearing before the parse leaves the orbit empty when a number is rejected.
    orbit.re.clear();
    orbit.im.clear();
    Registers r(bits);
    if (mpfr_set_str(r.cx, centerX.c_str(), 10, MPFR_RNDN) != 0 ||
        mpfr_set_str(r.cy, centerY.c_str(), 10, MPFR_RNDN) != 0)
        return false;
    // mpfr_init2 leaves a NaN, so the start value must be set.
    mpfr_set_zero(r.x, 1);
    mpfr_set_zero(r.y, 1);
    orbit.re.push_back(0.0);
    orbit.im.push_back(0.0);
    for (long long k = 0; k <= maxIterations; ++k) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            orbit.re.clear();
            orbit.im.clear();
            return false;
        }
        mpfr_sqr(r.x2, r.x, MPFR_RNDN);
        mpfr_sqr(r.y2, r.y, MPFR_RNDN);
        // The product needs the old x, which the next line overwrites.
        mpfr_mul(r.xy, r.x, r.y, MPFR_RNDN);
        mpfr_sub(r.x, r.x2, r.y2, MPFR_RNDN);
        mpfr_add(r.x, r.x, r.cx, MPFR_RNDN);
        mpfr_mul_2ui(r.xy, r.xy, 1, MPFR_RNDN);
        mpfr_add(r.y, r.xy, r.cy, MPFR_RNDN);
        // Only the stored copies are rounded to double; the iteration goes on from the
        // full-precision values, so this rounding does not build up.
        orbit.re.push_back(mpfr_get_d(r.x, MPFR_RNDN));
        orbit.im.push_back(mpfr_get_d(r.y, MPFR_RNDN));
        // Squares of the new point, for the bailout test only; the next pass computes them again.
        mpfr_sqr(r.x2, r.x, MPFR_RNDN);
        mpfr_sqr(r.y2, r.y, MPFR_RNDN);
        mpfr_add(r.r2, r.x2, r.y2, MPFR_RNDN);
        // Tested after the push, so the escaped value is kept: with C = 1 and bailout 4 the orbit
        // is 0, 1, 2.
        if (mpfr_cmp_si(r.r2, bailout) >= 0)
            break;
    }
    return true;
}
