// The continuation of an escaped texel past the engines' bailout, shared by both engines.
#include "fractal/colouring/EscapeEnd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double largeRadiusSquared = largeRadius * largeRadius;
constexpr double largeRadiusBits = 16.0; // log2(largeRadius)
constexpr double ln2 = 0.6931471805599453;
constexpr int maxContinuation = 64;
constexpr double twoPi = 6.283185307179586;

// A float that stands for x without overflowing to infinity.
float toFloat(double x) {
    if (x > FLT_MAX)
        return FLT_MAX;
    if (x < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(x);
}

} // namespace

TexelData texelDataOf(const EscapeEnd& end, Needs needs) {
    TexelData data;
    if (!end.escaped)
        return data;
    double zx = end.zx, zy = end.zy;
    double dx = end.dx, dy = end.dy;
    const bool derivative = (needs & needsDerivative) != 0;
    long long n = end.n;
    // A texel that ended on a NaN (an orbit far beyond any radius) has no
    // continuation: it keeps its count. From the bailout of 2 the radius is
    // five steps away; the cap only keeps an orbit that a smaller bailout
    // let out, and that never leaves, from holding the texel for ever.
    double r2 = zx * zx + zy * zy;
    for (int step = 0; r2 <= largeRadiusSquared && step < maxContinuation; ++step) {
        if (derivative) {
            const double x = 2.0 * (zx * dx - zy * dy) + end.dAdd;
            dy = 2.0 * (zx * dy + zy * dx);
            dx = x;
        }
        const double x = zx * zx - zy * zy + end.cx;
        zy = 2.0 * zx * zy + end.cy;
        zx = x;
        ++n;
        r2 = zx * zx + zy * zy;
    }
    data.count =
        n >= static_cast<long long>(insideCount) ? insideCount - 1 : static_cast<std::uint32_t>(n);
    // log2|z|^2, whence ln|z| / ln R = log2|z|^2 / (2 log2 R): one
    // logarithm for the fraction and the estimate both. In floats, about
    // twice as fast: their 2^-24 is far below what a colour resolves, and
    // the fraction's own logarithm is of a value in (1, 2].
    const double bits = static_cast<double>(std::log2(static_cast<float>(r2)));
    const double lnZ = 0.5 * ln2 * bits;
    if ((needs & needsContinuous) != 0 && std::isfinite(lnZ)) {
        // |z| lies in (R, about R^2]: the fraction in [0, 1), held there
        // where c pushed |z| a little past R^2.
        const double f = 1.0 - static_cast<double>(
                                   std::log2(static_cast<float>(bits / (2.0 * largeRadiusBits))));
        data.fraction = static_cast<float>(f < 0.0 ? 0.0 : f);
        if (!(data.fraction < 1.0f))
            data.fraction = std::nextafter(1.0f, 0.0f);
    }
    if ((needs & needsPhase) != 0) {
        double turns = std::atan2(zy, zx) / twoPi;
        if (turns < 0.0)
            turns += 1.0;
        data.phase = static_cast<float>(turns);
        if (!(data.phase < 1.0f))
            data.phase = 0.0f;
    }
    if (derivative) {
        const double d2 = dx * dx + dy * dy;
        if (d2 > 0.0 && std::isfinite(d2) && std::isfinite(lnZ)) {
            // DE = 2 |z| ln|z| / (|d| 2^e), its logarithm first: at depth
            // 2^e alone leaves the double range.
            const double size = std::sqrt(r2);
            const double lnDe = std::log(2.0 * size * lnZ) - 0.5 * std::log(d2) -
                                static_cast<double>(end.dExponent) * std::log(2.0);
            // Held at the largest float as a length rather than part by
            // part: the direction stays the estimate's, and a part that is
            // 0 stays 0 (an infinite estimate times 0 would be NaN).
            const double de = std::min(std::exp(lnDe), static_cast<double>(FLT_MAX));
            // Along z / d = z conj(d) / |d|^2, made a unit vector.
            const double ux = zx * dx + zy * dy, uy = zy * dx - zx * dy;
            const double u = std::sqrt(ux * ux + uy * uy);
            if (u > 0.0 && std::isfinite(u)) {
                data.deX = toFloat(de * (ux / u));
                data.deY = toFloat(de * (uy / u));
            }
        }
    }
    return data;
}
