// One texel of a plain view for the colouring stage: the escape-time iteration with what a colouring needs.
#include "fractal/plain/PlainTexelData.h"

#include "fractal/colouring/EscapeEnd.h"

#include <cmath>

namespace {

// The derivative is brought back near 1 past this size, its scale kept
// in an exponent, so that an orbit that lingers near the set for thousands
// of iterations does not overflow it.
constexpr double derivativeCeiling = 0x1p400;

} // namespace

TexelData plainTexelData(const EvalParams& params, double px, double py, Needs needs) {
    const double re = px * params.stepX + params.originX;
    const double im = py * params.stepY + params.originY;
    const double cx = params.juliaMode ? params.juliaX : re;
    const double cy = params.juliaMode ? params.juliaY : im;
    const int limit = params.maxIterations;
    const double bailout = params.bailout;
    const bool derivative = (needs & needsDerivative) != 0;
    const double texel = std::fabs(params.stepX);

    // z starts at the point itself, whose derivative is one texel.
    double x = re, y = im;
    double x2 = x * x, y2 = y * y;
    double dx = texel, dy = 0.0, dAdd = params.juliaMode ? 0.0 : texel;
    int dExponent = 0;
    EscapeEnd end;
    end.cx = cx;
    end.cy = cy;
    int n = 0;
    for (;;) {
        ++n;
        if (derivative) {
            const double dxNew = 2.0 * (x * dx - y * dy) + dAdd;
            dy = 2.0 * (x * dy + y * dx);
            dx = dxNew;
            if (std::fabs(dx) + std::fabs(dy) > derivativeCeiling) {
                dx = std::ldexp(dx, -400);
                dy = std::ldexp(dy, -400);
                dAdd = std::ldexp(dAdd, -400);
                dExponent += 400;
            }
        }
        const double xNew = (x2 - y2) + cx;
        const double yNew = 2.0 * x * y + cy;
        x = xNew;
        y = yNew;
        x2 = x * x;
        y2 = y * y;
        if (n > limit)
            break;
        if (!(x2 + y2 < bailout)) {
            end.escaped = true;
            break;
        }
    }
    end.n = n;
    end.zx = x;
    end.zy = y;
    end.dx = dx;
    end.dy = dy;
    end.dAdd = dAdd;
    end.dExponent = dExponent;
    return texelDataOf(end, needs);
}
