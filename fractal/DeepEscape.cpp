// One texel of a deep view: perturbation against the reference, rebasing, and skips through the table.
#include "fractal/DeepEscape.h"

#include "fractal/Palette.h"

#include <cmath>

namespace {

// Differences with |z|^2 below this live in extended range; above it every
// term of a step is a normal double or too small to change the sum.
const double smallestDoubleNorm = std::ldexp(1.0, -1000);

ComplexExp complexExp(double re, double im) { return ComplexExp{FloatExp(re), FloatExp(im)}; }

// One texel's walk along the references.
class Walk {
public:
    Walk(const DeepReference& reference, double column, double row, bool withDistance)
        : ref(reference), orbit(&reference.first()), m(reference.first().firstIndex),
          limit(reference.maxIterations()), bailout(reference.bailout()),
          mandelbrot(!reference.juliaSet()), distance(withDistance), step(reference.step()) {
        dc = ComplexExp{step * (column - reference.centreColumn()),
                        step * (row - reference.centreRow())};
        dcx = dc.re.toDouble();
        dcy = dc.im.toDouble();
        setZ(dc);
        // d(full value)/d(texel), times the texel's width: 1 texel at the
        // start (the Mandelbrot orbit starts at the point, z_1 = c).
        u = ComplexExp{step, FloatExp()};
    }

    DeepOutcome run() {
        for (;;) {
            if (m == orbit->orbit.last())
                rebase(full());
            if (!skip())
                plainStep();
            // A skip never passes the limit, an escape or a rebase, but its
            // landing is checked like any step's.
            double r2;
            bool nearer;
            if (extended) {
                const ComplexExp w = full();
                r2 = w.norm().toDouble();
                nearer = w.norm() < z.norm();
                if (nearer)
                    landing = w;
            } else {
                const std::size_t i = static_cast<std::size_t>(m);
                const double fx = orbit->orbit.re[i] + zx, fy = orbit->orbit.im[i] + zy;
                r2 = fx * fx + fy * fy;
                nearer = r2 < zx * zx + zy * zy;
                if (nearer)
                    landing = complexExp(fx, fy);
            }
            if (n > limit)
                return DeepOutcome{n, r2, false, 0.0};
            if (!(r2 < bailout))
                return DeepOutcome{n, r2, true, distance ? distanceInTexels(r2) : 0.0};
            if (nearer)
                rebase(landing);
        }
    }

    DeepCounts counts;

private:
    ComplexExp zExp() const { return extended ? z : complexExp(zx, zy); }

    // Z_m + z, the texel's own value.
    ComplexExp full() const {
        if (extended)
            return orbit->orbit.at(m) + z;
        const std::size_t i = static_cast<std::size_t>(m);
        return complexExp(orbit->orbit.re[i] + zx, orbit->orbit.im[i] + zy);
    }

    void setZ(const ComplexExp& value) {
        extended = value.norm() < FloatExp(smallestDoubleNorm);
        if (extended) {
            z = value;
        } else {
            zx = value.re.toDouble();
            zy = value.im.toDouble();
        }
    }

    void rebase(const ComplexExp& value) {
        setZ(value);
        orbit = &ref.rebased();
        m = 0;
    }

    // The longest run of the table that starts here, fits under the limit
    // and holds for this |z|.
    bool skip() {
        const BlaTable& table = orbit->table;
        const long long offset = m - table.start();
        if (table.levels() == 0 || offset < 0 ||
            (offset & ((1LL << BlaTable::firstLevel) - 1)) != 0)
            return false;
        const FloatExp z2 = zExp().norm();
        const double z2d = extended ? 0.0 : zx * zx + zy * zy;
        for (int level = table.topLevel(); level >= BlaTable::firstLevel; --level) {
            const BlaStep* s = table.at(level, m);
            const long long length = 1LL << level;
            if (s == nullptr || n + length > limit)
                continue;
            const bool valid = extended ? z2 < s->r() * s->r() : z2d < s->radius2;
            if (!valid)
                continue;
            if (distance)
                u = s->a() * u + s->b() * ComplexExp{step, FloatExp()};
            setZ(s->a() * zExp() + s->b() * dc);
            m += length;
            n += length;
            counts.skipped += length;
            counts.iterations += length;
            return true;
        }
        return false;
    }

    // z <- 2 Z z + z^2 + c, in doubles where z is in their range.
    void plainStep() {
        if (distance) {
            const ComplexExp w = full();
            const ComplexExp twoW{w.re * 2.0, w.im * 2.0};
            u = twoW * u + (mandelbrot ? ComplexExp{step, FloatExp()} : ComplexExp{});
        }
        if (extended) {
            const ComplexExp Z = orbit->orbit.at(m);
            const ComplexExp twoZ{Z.re * 2.0, Z.im * 2.0};
            ComplexExp next = twoZ * z + z * z;
            if (mandelbrot)
                next = next + dc;
            setZ(next);
        } else {
            const std::size_t i = static_cast<std::size_t>(m);
            const double Zx = orbit->orbit.re[i], Zy = orbit->orbit.im[i];
            double xNew = 2.0 * (Zx * zx - Zy * zy) + (zx * zx - zy * zy);
            double yNew = 2.0 * (Zx * zy + Zy * zx) + 2.0 * zx * zy;
            if (mandelbrot) {
                xNew += dcx;
                yNew += dcy;
            }
            zx = xNew;
            zy = yNew;
            if (zx * zx + zy * zy < smallestDoubleNorm)
                setZ(complexExp(zx, zy));
        }
        ++m;
        ++n;
        ++counts.stepped;
        ++counts.iterations;
    }

    // 2 |w| ln|w| / |d| in texels: ln(r2) sqrt(r2) / |u|.
    double distanceInTexels(double r2) const {
        const FloatExp size = sqrtExp(u.norm());
        if (size.isZero())
            return HUGE_VAL;
        return (FloatExp(std::log(r2) * std::sqrt(r2)) / size).toDouble();
    }

    const DeepReference& ref;
    const DeepReference::Orbit* orbit;
    long long m, n = 0;
    long long limit;
    int bailout;
    bool mandelbrot;
    bool distance;
    FloatExp step;
    ComplexExp dc;
    double dcx = 0.0, dcy = 0.0;
    bool extended = false;
    double zx = 0.0, zy = 0.0;
    ComplexExp z;
    ComplexExp u;
    ComplexExp landing;
};

// Mode 3's v = -ln(log10(r2) / 2^n), written as n ln 2 - ln(log10(r2)) where
// 2^n would overflow.
int smoothIndex(long long n, double r2) {
    if (n < 1024)
        return smoothedCountIndex(static_cast<int>(n), r2);
    const double v = static_cast<double>(n) * std::log(2.0) - std::log(std::log10(r2));
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    const int k = static_cast<int>(v);
    return ((k % generatedColours) + generatedColours) % generatedColours;
}

} // namespace

DeepOutcome deepEscape(const DeepReference& reference, double column, double row,
                       bool withDistance, DeepCounts& counts) {
    Walk walk(reference, column, row, withDistance);
    const DeepOutcome outcome = walk.run();
    counts += walk.counts;
    return outcome;
}

int deepOutcomeIndex(const EvalParams& params, const DeepOutcome& outcome) {
    if (!outcome.escaped)
        return insideIndex;
    switch (static_cast<ColourMode>(params.colourMode)) {
    case ColourMode::smoothedCount:
        return smoothIndex(outcome.n, outcome.r2);
    case ColourMode::limitShare:
        return static_cast<int>(outcome.n * generatedColours / params.maxIterations);
    case ColourMode::distanceEstimate:
        return outcome.distance < 4.0 ? insideIndex : secondIndex;
    default:
        return escapedIndex(params, static_cast<int>(outcome.n), outcome.r2,
                            OrbitDerivative{0.0, 0.0, false});
    }
}
