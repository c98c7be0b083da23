// The plane mapping of a render and the text that records how to repeat it.
#include "tool/RenderView.h"

#include <charconv>

namespace {

// The shortest text that reads back as the same double.
std::string exact(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

EvalParams renderParams(const RenderRequest& r) {
    const FrameSize image{r.width, r.height};
    return evalParams(r.view, r.view.geometryIn(image, GridSize{r.width, r.height}));
}

std::string viewCommand(const RenderRequest& r) {
    const View& v = r.view;
    std::string s = "fractal-render --center-x=" + exact(v.centerX) +
                    " --center-y=" + exact(v.centerY) + " --view-width=" + exact(v.viewWidth);
    if (v.juliaMode)
        s += " --julia=" + exact(v.juliaX) + "," + exact(v.juliaY);
    s += " --mode=" + std::to_string(v.colourMode) +
         " --palette=" + std::to_string(v.paletteIndex) +
         " --iterations=" + std::to_string(v.iterationLimit()) +
         " --width=" + std::to_string(r.width) + " --height=" + std::to_string(r.height);
    return s;
}
