// One texel of a deep Mandelbrot view as a small difference from the reference orbit, in doubles.
#include "fractal/Perturbation.h"

#include <cstddef>

EscapeOutcome perturbedEscape(const ReferenceOrbit& orbit, double dcx, double dcy,
                              long long maxIterations, int bailout) {
    const double* Zx = orbit.re.data();
    const double* Zy = orbit.im.data();
    const std::size_t last = orbit.re.size() - 1;
    // The texel's orbit starts at its point: Z_1 + z_1 with z_1 = dc.
    std::size_t m = 1;
    double zx = dcx, zy = dcy;
    for (long long n = 1;; ++n) {
        if (m == last) {
            // The reference ends here (it escaped, or reached the limit):
            // go on from its start.
            zx += Zx[m];
            zy += Zy[m];
            m = 0;
        }
        // z <- 2 Z z + z^2 + dc
        const double zxNew = 2.0 * (Zx[m] * zx - Zy[m] * zy) + (zx * zx - zy * zy) + dcx;
        const double zyNew = 2.0 * (Zx[m] * zy + Zy[m] * zx) + 2.0 * zx * zy + dcy;
        zx = zxNew;
        zy = zyNew;
        ++m;
        const double fx = Zx[m] + zx;
        const double fy = Zy[m] + zy;
        const double r2 = fx * fx + fy * fy;
        if (n > maxIterations)
            return EscapeOutcome{static_cast<int>(n), r2, false};
        if (!(r2 < bailout))
            return EscapeOutcome{static_cast<int>(n), r2, true};
        // Near 0 the texel's own value is more exact than its difference.
        if (r2 < zx * zx + zy * zy) {
            zx = fx;
            zy = fy;
            m = 0;
        }
    }
}
