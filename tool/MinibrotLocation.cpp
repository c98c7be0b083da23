// A minibrot search from a render request's view, and the location file that frames what it finds.
#include "tool/MinibrotLocation.h"

#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseWidth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Extents and sizes need only their leading digits; the centre carries the
// view's precision.
constexpr long extentBits = 64;

// The height the image's grid spans: its width times rows / columns.
void gridHeight(MpfrNumber& height, const RenderRequest& request) {
    const GridSize grid = request.grid();
    gridWidth(height, request.view, grid);
    mpfr_mul_si(height.get(), height.get(), grid.rows, MPFR_RNDN);
    mpfr_div_si(height.get(), height.get(), grid.columns, MPFR_RNDN);
}

// arg(s) in degrees; the parts scaled to one exponent, as either may lie
// outside the double range. Pi by acos: M_PI is not standard C++, and
// MinGW's strict mode leaves it out.
double rotationDegrees(const ComplexExp& size) {
    const std::int32_t shift = -size.sharedExponent();
    const double radians = std::atan2(size.im.scaledBy(shift), size.re.scaledBy(shift));
    return radians * 180.0 / std::acos(-1.0);
}

// A centre coordinate shortened for a comment line: a view's may have
// thousands of digits.
std::string shortCoordinate(const std::string& text, long bits) {
    MpfrNumber x(bits);
    x.set(text);
    return decimalText(x.get(), 20);
}

std::string viewZoomText(const RenderRequest& request) {
    MpfrNumber zoom(extentBits);
    gridHeight(zoom, request);
    mpfr_ui_div(zoom.get(), 4, zoom.get(), MPFR_RNDN);
    return decimalText(zoom.get(), 4);
}

} // namespace

MinibrotQuery minibrotQuery(const RenderRequest& request) {
    MinibrotQuery query;
    query.centre = ComplexText{request.view.centerX, request.view.centerY};
    MpfrNumber extent(extentBits);
    gridWidth(extent, request.view, request.grid());
    query.width = decimalText(extent.get());
    gridHeight(extent, request);
    query.height = decimalText(extent.get());
    query.bits = referencePrecision(request.view, request.grid());
    query.lastPeriod = lastPeriodFor(iterationLimitFor(request.view, request.grid()));
    return query;
}

Location minibrotLocation(const FoundMinibrot& found, const RenderRequest& request) {
    // The limit of the minibrot's own depth, not one the request fixed for
    // its shallower view.
    PreciseView framed = request.view;
    framed.centerX = found.nucleus.re;
    framed.centerY = found.nucleus.im;
    framed.zoom = found.zoom;
    framed.viewWidth.clear();
    framed.fixedIterations = 0;
    const GridSize grid = request.grid();
    const long long ownLimit =
        std::max(iterationLimitFor(framed, grid), iterationLimitFor(request.view, grid));
    Location location;
    location.view = framed;
    location.view.fixedIterations = minibrotIterations(found.period, ownLimit);
    location.given.centerX = location.given.centerY = location.given.extent = true;
    location.given.fixedIterations = location.view.fixedIterations > 0;
    location.given.colourMode = location.given.paletteIndex = true;
    return location;
}

std::string minibrotComment(const FoundMinibrot& found, const RenderRequest& request) {
    char rotation[32];
    std::snprintf(rotation, sizeof rotation, "%.1f", rotationDegrees(found.size));
    const long bits = referencePrecision(request.view, request.grid());
    return "minibrot of period " + std::to_string(found.period) + ", size " +
           minibrotSizeText(found.size, 4) + ", rotated " + rotation + " degrees\n" +
           "found from the view at real " + shortCoordinate(request.view.centerX, bits) +
           ", imag " + shortCoordinate(request.view.centerY, bits) + ", zoom " +
           viewZoomText(request);
}
