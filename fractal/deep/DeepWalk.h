// One deep texel's walk along the references: the state and steps behind deepEscape, shared with the evaluator's lanes.
#pragma once

#include "fractal/colouring/EscapeEnd.h"
#include "fractal/deep/DeepEscape.h"
#include "fractal/deep/lanes/DeepLanes.h"
#include "fractal/deep/DeepRuns.h"
#include "fractal/deep/PerturbedStep.h"
#include "fractal/deep/ScaledDerivative.h"

#include <algorithm>
#include <cmath>

namespace deep {

inline ComplexExp complexExp(double re, double im) {
    return ComplexExp{FloatExp(re), FloatExp(im)};
}

inline bool finite(const ComplexExp& v) {
    return std::isfinite(v.re.mantissa) && std::isfinite(v.im.mantissa);
}

// Whether z^2 leaves both parts of `sum` as they are, so that adding it
// may be skipped: each part of z^2 lies under 2^(2e + 2) for z's larger
// exponent e, and the sum keeps a nonzero term over 60 binades above
// the other as it is.
inline bool squareNegligibleBeside(const ComplexExp& z, const ComplexExp& sum) {
    if (sum.re.isZero() || sum.im.isZero() || (z.re.isZero() && z.im.isZero()) || !finite(sum) ||
        !finite(z))
        return false;
    const std::int64_t squareTop = 2 * static_cast<std::int64_t>(z.sharedExponent()) + 2;
    return sum.re.exponent - squareTop > 60 && sum.im.exponent - squareTop > 60;
}

// Whether value.norm() < 2^-1000 (deepSmallestDoubleNorm), mostly without
// computing the norm: the larger part's exponent e bounds it, as rounded,
// between 2^(2e - 2) and 2^(2e + 1), so only at e = -500 does it decide.
inline bool belowSmallestDoubleNorm(const ComplexExp& value) {
    if (finite(value)) {
        if (value.re.isZero() && value.im.isZero())
            return true;
        const std::int32_t e = value.sharedExponent();
        if (e <= -501)
            return true;
        if (e >= -499)
            return false;
    }
    return value.norm() < FloatExp(deepSmallestDoubleNorm);
}

// One texel's walk along the references. advance() is the whole rule, one
// iteration (a step or a run) at a time. Where nothing but plain steps in
// doubles is due (fast()), the evaluator's lanes take them instead, with the
// same arithmetic (PerturbedStep.h), and the rebases and runs of the table
// that stay in doubles as well (DeepLaneLoop.h, DeepRuns.h); when they hand
// a texel back, finishStep() does the checks its last step or run is owed
// and advance() goes on. run() walks a texel alone the same way, so that
// both take the very same steps and runs.
class Walk {
public:
    Walk(const DeepReference& reference, double column, double row, bool withDistance)
        : ref(reference), orbit(&reference.first()), m(reference.first().firstIndex),
          limit(reference.maxIterations()), bailout(reference.bailout()),
          mandelbrot(!reference.juliaSet()), distance(withDistance), step(reference.step()) {
        dc =
            ComplexExp{step * (column - reference.centreColumn()), step * reference.rowOffset(row)};
        dcExponent = dc.sharedExponent();
        dcMx = dc.re.scaledBy(-dcExponent);
        dcMy = dc.im.scaledBy(-dcExponent);
        addX = mandelbrot ? dc.re.toDouble() : 0.0;
        addY = mandelbrot ? dc.im.toDouble() : 0.0;
        setZ(dc);
        // d(full value)/d(texel), times the texel's width: 1 texel at the
        // start (the Mandelbrot orbit starts at the point, z_1 = c).
        setDerivative(ComplexExp{step, FloatExp()});
    }

    // The whole texel, taking the same steps and runs as the evaluator's
    // lanes: plain steps wherever they would, the rule where they stop.
    DeepOutcome run() {
        DeepOutcome outcome;
        for (;;) {
            if (!fast()) {
                if (advance(outcome))
                    return outcome;
            } else if (laneStep() && (finishStep(outcome) || advance(outcome))) {
                return outcome;
            }
        }
    }

    // True when the texel is done; `outcome` then tells how.
    bool advance(DeepOutcome& outcome) {
        if (m == orbit->orbit.last()) {
            if (extended) {
                rebase(full());
            } else {
                rebase(orbit->orbit.re(m) + zx, orbit->orbit.im(m) + zy);
            }
        }
        if (!takeRun())
            plainStep();
        return finishStep(outcome);
    }

    // Whether laneStep may run: the double range, and no run or end of the
    // orbit due at this index.
    bool fast() const {
        return !extended && !(zx * zx + zy * zy < orbit->marks[static_cast<std::size_t>(m)]);
    }

    // One plain step as a lane takes it (DeepLaneLoop.h), true where the
    // lane would stop: the same arithmetic and the same conditions.
    bool laneStep() {
        if (distance)
            derivativeStep();
        perturbedStep(orbit->orbit.re(m), orbit->orbit.im(m), zx, zy, addX, addY);
        ++m;
        ++n;
        ++counts.stepped;
        const double fx = orbit->orbit.re(m) + zx, fy = orbit->orbit.im(m) + zy;
        const double r2 = fx * fx + fy * fy;
        const double z2 = zx * zx + zy * zy;
        return n > limit || !(r2 < bailout) || r2 < z2 || z2 < deepSmallestDoubleNorm ||
               z2 < orbit->marks[static_cast<std::size_t>(m)];
    }

    // Hands the state that plain steps change to lane `l` of the lanes...
    void toLane(DeepLaneState& s, int l) const {
        s.zx[l] = zx;
        s.zy[l] = zy;
        s.addX[l] = addX;
        s.addY[l] = addY;
        s.remaining[l] = static_cast<double>(limit - n);
        s.active[l] = 1.0;
        s.orbit[l] = laneOrbit(*orbit);
        s.rebased[l] = laneOrbit(ref.rebased());
        s.m[l] = m;
        s.nextSpecial[l] = -1;
        s.cx[l] = dcMx;
        s.cy[l] = dcMy;
        s.cExponent[l] = dcExponent;
        s.stepped[l] = s.inRuns[l] = s.runsTaken[l] = 0;
        setLaneDerivative(s, l, d);
    }

    // ... and takes it back.
    void fromLane(const DeepLaneState& s, int l) {
        const long long steps = s.stepped[l];
        zx = s.zx[l];
        zy = s.zy[l];
        m = s.m[l];
        // The lanes rebase and take runs on their own.
        if (s.orbit[l].z != orbit->orbit.values.data())
            orbit = &ref.rebased();
        n += steps + s.inRuns[l];
        d = laneDerivative(s, l);
        counts.stepped += steps;
        counts.inRuns += s.inRuns[l];
        counts.runsTaken += s.runsTaken[l];
    }

    // The checks after a step or a run. A run never passes the limit, an
    // escape or a rebase, but its landing is checked like any step's.
    bool finishStep(DeepOutcome& outcome) {
        if (!extended)
            setZ(zx, zy);
        const double* gap = orbit->orbit.bailoutGap(m);
        if (extended) {
            const ComplexExp w = full();
            const FloatExp w2 = w.norm();
            if (finished(gap ? nearBailoutNorm(*gap) : w2.toDouble(), outcome))
                return true;
            if (w2 < z.norm())
                rebase(w);
        } else {
            const double fx = orbit->orbit.re(m) + zx, fy = orbit->orbit.im(m) + zy;
            const double r2 = gap ? nearBailoutNorm(*gap) : fx * fx + fy * fy;
            if (finished(r2, outcome))
                return true;
            if (r2 < zx * zx + zy * zy)
                rebase(fx, fy);
        }
        return false;
    }

    // Once the texel is done: where it stood, for the colourings'
    // continuation past the bailout (EscapeEnd.h).
    EscapeEnd escapeEnd() const {
        EscapeEnd end;
        end.n = n;
        end.escaped = n <= limit;
        const ComplexExp w = full();
        end.zx = w.re.toDouble();
        end.zy = w.im.toDouble();
        end.cx = ref.addedRe() + (mandelbrot ? dc.re.toDouble() : 0.0);
        end.cy = ref.addedIm() + (mandelbrot ? dc.im.toDouble() : 0.0);
        end.dx = d.x;
        end.dy = d.y;
        end.dAdd = d.stepOverScale;
        end.dExponent = d.exponent;
        return end;
    }

    DeepCounts counts;

private:
    // |Z + z|^2 where Z's own |Z|^2 is `gap` from the bailout: as
    // bailout + (gap + 2 Re(conj(Z) z) + |z|^2), so that the small terms
    // decide before the bailout's size swallows them.
    double nearBailoutNorm(double gap) const {
        const ComplexExp Z = orbit->orbit.at(m);
        const ComplexExp zz = zExp();
        const FloatExp cross = (Z.re * zz.re + Z.im * zz.im) * 2.0;
        const double change = gap + (cross + zz.norm()).toDouble();
        const double r2 = bailout + change;
        // A change below the bailout's last bit still decides the side.
        return change < 0.0 && !(r2 < bailout) ? std::nextafter(static_cast<double>(bailout), 0.0)
                                               : r2;
    }

    static DeepLaneState::Orbit laneOrbit(const DeepReference::Orbit& o) {
        const long long spacing = 1LL << DeepReference::markLevel;
        return DeepLaneState::Orbit{o.orbit.values.data(),
                                    o.marks.data(),
                                    o.orbit.last(),
                                    o.orbit.bailoutGap(o.orbit.last()) != nullptr,
                                    &o.arrays,
                                    o.specials.data(),
                                    static_cast<long long>(o.specials.size()),
                                    o.table.start(),
                                    o.marked ? spacing - 1 : 0};
    }

    // Whether the texel is done, at the latest step's |Z + z|^2 = r2.
    bool finished(double r2, DeepOutcome& outcome) {
        if (n <= limit && r2 < bailout)
            return false;
        const bool escaped = n <= limit;
        outcome = DeepOutcome{n, r2, escaped, escaped && distance ? distanceInTexels(r2) : 0.0};
        counts.iterations = counts.stepped + counts.inRuns;
        return true;
    }

    ComplexExp zExp() const { return extended ? z : complexExp(zx, zy); }

    // Z_m + z, the texel's own value.
    ComplexExp full() const {
        if (extended)
            return orbit->orbit.at(m) + z;
        return complexExp(orbit->orbit.re(m) + zx, orbit->orbit.im(m) + zy);
    }

    void setZ(const ComplexExp& value) {
        extended = belowSmallestDoubleNorm(value);
        if (extended) {
            z = value;
        } else {
            zx = value.re.toDouble();
            zy = value.im.toDouble();
        }
    }

    // The same for a value in doubles, without leaving them where it fits.
    void setZ(double x, double y) {
        extended = x * x + y * y < deepSmallestDoubleNorm;
        if (extended) {
            z = complexExp(x, y);
        } else {
            zx = x;
            zy = y;
        }
    }

    void rebase(const ComplexExp& value) {
        setZ(value);
        orbit = &ref.rebased();
        m = 0;
    }

    void rebase(double x, double y) {
        setZ(x, y);
        orbit = &ref.rebased();
        m = 0;
    }

    // The longest run of the table that starts here, fits under the limit
    // and holds for this |z|.
    bool takeRun() {
        const BlaArrays& arrays = orbit->arrays;
        const double remaining = static_cast<double>(limit - n);
        int level = 0;
        if (extended) {
            // |z| and the radii in extended range.
            const FloatExp z2 = z.norm();
            level = longestRunWhere(arrays, m, remaining, [&](int k, long long i) {
                return z2 < arrays.runs[k][i].r2();
            });
        } else {
            level = longestRun(arrays, m, remaining, zx * zx + zy * zy);
        }
        if (level == 0)
            return false;
        const BlaRun* run = &runAt(arrays, m, level);
        const long long length = 1LL << level;
        if (distance)
            d = d.afterRun(*run, step, mandelbrot);
        if (extended || !runInDoubles(*run, zx, zy, dcMx, dcMy, dcExponent))
            setZ(run->a() * zExp() + run->b() * dc);
        m += length;
        n += length;
        counts.inRuns += length;
        ++counts.runsTaken;
        return true;
    }

    // z <- 2 Z z + z^2 + c, in doubles where z is in their range.
    void plainStep() {
        if (distance)
            derivativeStep();
        if (extended) {
            const ComplexExp Z = orbit->orbit.at(m);
            const ComplexExp twoZ{Z.re * 2.0, Z.im * 2.0};
            ComplexExp next = twoZ * z;
            if (!squareNegligibleBeside(z, next))
                next = next + z * z;
            if (mandelbrot)
                next = next + dc;
            setZ(next);
        } else {
            perturbedStep(orbit->orbit.re(m), orbit->orbit.im(m), zx, zy, addX, addY);
        }
        ++m;
        ++n;
        ++counts.stepped;
    }

    // 2 |w| ln|w| / |d| in texels: ln(r2) sqrt(r2) / |u|.
    double distanceInTexels(double r2) const {
        const FloatExp size = sqrtExp(derivative().norm());
        if (size.isZero())
            return HUGE_VAL;
        return (FloatExp(std::log(r2) * std::sqrt(r2)) / size).toDouble();
    }

    ComplexExp derivative() const { return d.value(); }

    void setDerivative(const ComplexExp& value) {
        d = ScaledDerivative::of(value, step, mandelbrot);
    }

    // d <- 2 (Z + z) d + one texel, in doubles while the scale allows.
    void derivativeStep() {
        if (extended) {
            d = d.afterStep(full(), step, mandelbrot);
            return;
        }
        const double wx = orbit->orbit.re(m) + zx, wy = orbit->orbit.im(m) + zy;
        ::derivativeStep(wx, wy, d.x, d.y, d.stepOverScale, 2.0);
        if (ScaledDerivative::outOfRange(d.x, d.y))
            setDerivative(derivative());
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
    double dcMx = 0.0, dcMy = 0.0; // c over one shared exponent
    int dcExponent = 0;
    double addX = 0.0, addY = 0.0; // what a step adds: c, or nothing for a Julia set
    bool extended = false;
    double zx = 0.0, zy = 0.0;
    ComplexExp z;
    ScaledDerivative d;
};

} // namespace deep
