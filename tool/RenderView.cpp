// The plane mapping of a render and the text that records how to repeat it.
#include "tool/RenderView.h"

#include "fractal/ViewGeometry.h"

#include <charconv>

namespace {

constexpr int viewerIterationScale = 160;
constexpr int viewerBailout = 4;

// The shortest text that reads back as the same double.
std::string exact(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

int resolvedIterations(const RenderRequest& request) {
    if (request.iterations > 0)
        return request.iterations;
    return iterationLimit(request.viewWidth, viewerIterationScale);
}

EvalParams renderParams(const RenderRequest& r) {
    // As the viewer does it: the product first, then the quotient.
    const double viewHeight = r.height * r.viewWidth / r.width;
    EvalParams p{};
    p.stepX = r.viewWidth / r.width;
    p.stepY = viewHeight / r.height;
    p.originX = r.centerX - r.viewWidth * 0.5;
    p.originY = r.centerY - viewHeight * 0.5;
    p.juliaMode = r.julia;
    p.juliaX = r.juliaX;
    p.juliaY = r.juliaY;
    p.maxIterations = resolvedIterations(r);
    p.bailout = viewerBailout;
    p.colourMode = r.colourMode;
    p.distanceThreshold = distanceThresholdFor(p.stepX, p.stepY);
    return p;
}

std::string viewCommand(const RenderRequest& r) {
    std::string s = "fractal-render --center-x=" + exact(r.centerX) +
                    " --center-y=" + exact(r.centerY) + " --view-width=" + exact(r.viewWidth);
    if (r.julia)
        s += " --julia=" + exact(r.juliaX) + "," + exact(r.juliaY);
    s += " --mode=" + std::to_string(r.colourMode) +
         " --palette=" + std::to_string(r.paletteIndex) +
         " --iterations=" + std::to_string(resolvedIterations(r)) +
         " --width=" + std::to_string(r.width) + " --height=" + std::to_string(r.height);
    return s;
}
