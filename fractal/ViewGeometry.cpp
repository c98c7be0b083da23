// View geometry and the zoom-dependent iteration limit.
#include "fractal/ViewGeometry.h"

#include "fractal/platform/DecimalLog.h"

#include <cfloat>
#include <cmath>

ViewGeometry computeViewGeometry(double centerX, double centerY, double viewWidth, int frameWidth,
                                 int frameHeight, GridSize grid) {
    const int w = frameWidth < 1 ? 1 : frameWidth;
    const int h = frameHeight < 1 ? 1 : frameHeight;
    ViewGeometry g;
    g.viewHeight = h * viewWidth / w; // product first, then the quotient
    g.originX = centerX - viewWidth * 0.5;
    g.originY = centerY - g.viewHeight * 0.5;
    // A quotient by a power of two is the product by its exact reciprocal,
    // rounded once either way: 1024 texels give viewWidth * 0.0009765625.
    g.stepX = viewWidth / grid.columns;
    g.stepY = g.viewHeight / grid.rows;
    return g;
}

int iterationLimit(double viewWidth, int iterationScale) {
    return static_cast<int>(clampedIterationLimit(-decimalLog(viewWidth) * iterationScale, 4096));
}

long long clampedIterationLimit(double raw, long long most) {
    // Clamping before the conversion gives the same result as truncating and
    // then clamping, without converting an out-of-range double (a view width
    // of 0 or infinity gives an infinite raw value, a negative one NaN).
    if (!(raw > 256.0))
        return 256;
    if (raw >= static_cast<double>(most))
        return most;
    return static_cast<long long>(raw);
}

namespace {

// Centres and widths up to this size keep every difference and sum of two
// plane coordinates finite.
constexpr double largestCoordinate = 1e306;

bool isResolvableStep(double step) { return std::isfinite(step) && step >= DBL_MIN; }

} // namespace

bool isUsableView(double centerX, double centerY, double viewWidth, int windowWidth,
                  int windowHeight) {
    if (!(std::fabs(centerX) <= largestCoordinate && std::fabs(centerY) <= largestCoordinate &&
          viewWidth <= largestCoordinate))
        return false;
    const ViewGeometry g =
        computeViewGeometry(centerX, centerY, viewWidth, windowWidth, windowHeight);
    return g.viewHeight <= largestCoordinate && isResolvableStep(g.stepX) &&
           isResolvableStep(g.stepY);
}
