// The colouring stage's commands: the named colouring, its gradient, density, offset, cycling and light, recoloured from the kept data where it can be.
#include "fractal/FractalViewer.h"

#include "fractal/colouring/GradientFiles.h"

#include <cmath>
#include <cstdio>

namespace {

// How long the foot of the window names the colouring after a change.
constexpr double newsSeconds = 4.0;
// Gradient cycles per second of the cycling offset: a slow drift.
constexpr double cycleRate = 0.05;

// Offsets count modulo a cycle; kept in [0, 1), their text stays short.
double wrappedCycles(double cycles) { return cycles - std::floor(cycles); }

double wrappedDegrees(double degrees) { return degrees - 360.0 * std::floor(degrees / 360.0); }

std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The foot of the window's line after a change of a named colouring.
std::string news(const ColourStyle& style, const StagedPicture& staged, const std::string& detail) {
    return "colouring " + style.colouring + ", gradient " + staged.gradient().name() + detail;
}

} // namespace

bool FractalViewer::stageInUse() {
    if (view.style().staged())
        return true;
    say("no named colouring: c chooses one", newsSeconds);
    return false;
}

void FractalViewer::applyStyle(const ColourStyle& next, const std::string& detail) {
    const bool wasStaged = view.style().staged();
    if (!next.staged()) {
        cycling = false;
        view.setStyle(next);
        if (wasStaged)
            restartScan();
        say("the palette modes: Page Up and Page Down choose", newsSeconds);
        return;
    }
    // Whether the kept data serves, asked before the colouring changes.
    const bool recolour = wasStaged && staged.covers(next);
    std::string error;
    if (!staged.use(next, error)) {
        say("colouring not changed: " + error, 8.0);
        return;
    }
    view.setStyle(next);
    if (recolour) {
        recolourShown();
    } else {
        restartScan();
        if (wasStaged)
            staged.restartPicture();
        else
            staged.newPicture();
    }
    say(news(next, staged, detail), newsSeconds);
}

void FractalViewer::nextColouring() {
    const std::vector<const Colouring*> named = stagedColourings();
    ColourStyle next = view.style();
    std::size_t at = 0;
    while (at < named.size() && next.colouring != named[at]->name)
        ++at;
    // From the palette modes (no name matches) to the first; after the
    // last, back to the palette modes.
    if (!next.staged())
        next.colouring = named.front()->name;
    else if (at + 1 < named.size())
        next.colouring = named[at + 1]->name;
    else
        next.colouring.clear();
    applyStyle(next, "");
}

void FractalViewer::nextGradient() {
    if (!stageInUse())
        return;
    const std::vector<std::string>& names = builtinGradientNames();
    ColourStyle next = view.style();
    const std::string current = next.gradient.empty() ? names.front() : next.gradient;
    std::size_t at = 0;
    while (at < names.size() && names[at] != current)
        ++at;
    // A gradient from a file is followed by the first built-in one.
    next.gradient = names[at + 1 < names.size() ? at + 1 : 0];
    applyStyle(next, "");
}

void FractalViewer::scaleDensity(double factor) {
    if (!stageInUse())
        return;
    ColourStyle next = view.style();
    next.density = staged.density() * factor;
    applyStyle(next, ", density " + shortNumber(next.density));
}

void FractalViewer::shiftOffset(double cycles) {
    if (!stageInUse())
        return;
    ColourStyle next = view.style();
    next.offset = wrappedCycles(next.offset + cycles);
    cycleStartOffset += cycles;
    applyStyle(next, ", offset " + shortNumber(next.offset));
}

void FractalViewer::toggleCycling() {
    if (!stageInUse())
        return;
    cycling = !cycling;
    cycleStartSeconds = stats.clockSeconds;
    cycleStartOffset = view.style().offset;
    say(news(view.style(), staged, cycling ? ", colours cycling" : ", cycling stopped"),
        newsSeconds);
}

void FractalViewer::turnLight(double degrees) {
    if (!stageInUse())
        return;
    ColourStyle next = view.style();
    next.lightAngle = wrappedDegrees(next.lightAngle + degrees);
    applyStyle(next, ", light from " + shortNumber(next.lightAngle) + " degrees");
}

bool FractalViewer::cycleColours() {
    if (!cycling)
        return false;
    ColourStyle next = view.style();
    const double seconds = stats.clockSeconds - cycleStartSeconds;
    next.offset = wrappedCycles(cycleStartOffset + cycleRate * seconds);
    if (next.offset == view.style().offset)
        return false;
    std::string error;
    if (!staged.use(next, error)) {
        cycling = false;
        return false;
    }
    view.setStyle(next);
    recolourShown();
    return true;
}

ColourStyle FractalViewer::shownStyle() const {
    ColourStyle style = view.style();
    if (style.staged() && style.automaticDensity())
        style.density = staged.density();
    return style;
}
