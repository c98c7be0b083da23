// The plane mapping of a render and the text that records how to repeat it.
#include "tool/ViewText.h"

#include "fractal/colouring/StyleText.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace {

// The shortest text that reads back as the same double.
std::string shortest(const std::string& decimal) {
    char text[32];
    const double value = std::strtod(decimal.c_str(), nullptr);
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Above the switch only the doubles count, and the text has always given
// them in their shortest form: files of views that the renderer drew
// before deep views existed stay the same to the byte. Should the shorter
// text of a view right at the switch fall below it, the exact texts stand.
PreciseView recorded(const RenderRequest& r) {
    if (r.deep())
        return r.view;
    RenderRequest shown = r;
    PreciseView& v = shown.view;
    v.centerX = shortest(v.centerX);
    v.centerY = shortest(v.centerY);
    if (v.zoom.empty())
        v.viewWidth = shortest(v.viewWidth);
    v.juliaX = shortest(v.juliaX);
    v.juliaY = shortest(v.juliaY);
    return shown.deep() ? r.view : v;
}

} // namespace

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

Picture pictureOf(const RenderRequest& r) {
    Picture picture;
    picture.params = renderParams(r);
    picture.view = r.view;
    picture.grid = r.grid();
    picture.maxIterations = iterationLimitFor(r.view, picture.grid);
    picture.deep = r.deep();
    return picture;
}

namespace {

// The value as one word of a shell's command line: as it is where every
// character is safe, else in single quotes (a gradient file's path may hold
// anything).
std::string shellWord(const std::string& value) {
    bool safe = !value.empty();
    for (char c : value)
        safe = safe && (std::isalnum(static_cast<unsigned char>(c)) ||
                        std::string("#+-.,/_:@%=").find(c) != std::string::npos);
    if (safe)
        return value;
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string viewCommand(const RenderRequest& r) {
    const PreciseView v = recorded(r);
    std::string s = "fractal-render --center-x=" + v.centerX + " --center-y=" + v.centerY;
    s += v.zoom.empty() ? " --view-width=" + v.viewWidth : " --zoom=" + v.zoom;
    if (v.juliaMode)
        s += " --julia=" + v.juliaX + "," + v.juliaY;
    s += " --mode=" + std::to_string(v.colourMode) +
         " --palette=" + std::to_string(v.paletteIndex) +
         " --iterations=" + std::to_string(iterationLimitFor(r.view, r.grid())) +
         " --width=" + std::to_string(r.width) + " --height=" + std::to_string(r.height);
    for (const auto& [key, value] : styleText(v.style))
        s += " --" + key + "=" + shellWord(value);
    return s;
}
