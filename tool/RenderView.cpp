// The plane mapping of a render and the text that records how to repeat it.
#include "tool/RenderView.h"

EvalParams renderParams(const RenderRequest& r) {
    const GridSize grid = r.grid();
    if (!r.deep()) {
        const View view = plainView(r.view, grid);
        return evalParams(view, view.geometryIn(FrameSize{r.width, r.height}, grid));
    }
    EvalParams p{};
    p.colourMode = r.view.colourMode;
    p.bailout = r.view.bailout;
    // At most maxIterationLimit, which an int holds.
    p.maxIterations = static_cast<int>(iterationLimitFor(r.view, grid));
    return p;
}

std::string viewCommand(const RenderRequest& r) {
    const PreciseView& v = r.view;
    std::string s = "fractal-render --center-x=" + v.centerX + " --center-y=" + v.centerY;
    s += v.zoom.empty() ? " --view-width=" + v.viewWidth : " --zoom=" + v.zoom;
    if (v.juliaMode)
        s += " --julia=" + v.juliaX + "," + v.juliaY;
    s += " --mode=" + std::to_string(v.colourMode) +
         " --palette=" + std::to_string(v.paletteIndex) +
         " --iterations=" + std::to_string(iterationLimitFor(v, r.grid())) +
         " --width=" + std::to_string(r.width) + " --height=" + std::to_string(r.height);
    return s;
}
