// The iteration keys, + and -: the limit doubled or halved at any depth, and said at the foot of the window.
#include "fractal/FractalViewer.h"

#include <string>

namespace {

// How long the limit stays said at the foot of the window.
constexpr double newsSeconds = 4.0;

// "iteration limit 3356, 4 x the view's own"; at an end of the range, what
// the key that hit it cannot do.
std::string limitNews(const SteeredView& view, bool changed, const char* atTheEnd) {
    std::string text = "iteration limit " + std::to_string(view.iterationLimit());
    if (view.iterationDoublings() == 0)
        text += ", the view's own";
    else if (view.iterationLimit() >= maxViewerIterations)
        text += ", the most";
    else
        text += ", " + std::to_string(view.iterationLimit() / view.ownIterationLimit()) +
                " x the view's own";
    if (!changed)
        text += atTheEnd;
    return text;
}

} // namespace

void FractalViewer::moreIterations() {
    const bool changed = view.moreIterations();
    if (changed)
        updateView();
    say(limitNews(view, changed, ": + goes no higher"), newsSeconds);
}

void FractalViewer::fewerIterations() {
    const bool changed = view.fewerIterations();
    if (changed)
        updateView();
    say(limitNews(view, changed, ": - goes no lower"), newsSeconds);
}
