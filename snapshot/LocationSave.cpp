// saveLocation: the view as a location file that both programs read back.
#include "fractal/FractalViewer.h"

#include "fractal/WindowToolkit.h"
#include "fractal/precise/Location.h"
#include "fractal/precise/PreciseSteering.h"
#include "fractal/precise/ZoomText.h"
#include "snapshot/NumberedFile.h"

namespace {

int locationCounter = 0;

// The view as a location: every digit of the centre, the zoom by which the
// window's height spans 4 / Z (in the digits its width needs), the limit in
// use, the palette mode, and the colouring shown, which follows as its style.
Location locationOf(const PreciseView& view, FrameSize window, long long limit,
                    const ColourStyle& shownStyle) {
    Location location;
    location.view = byWidth(view, window);
    location.view.zoom = zoomForWidth(location.view.viewWidth, window);
    location.view.viewWidth.clear();
    location.view.fixedIterations = limit;
    location.view.style = shownStyle;
    location.given = everyViewField();
    location.given.fixedIterations = limit > 0;
    location.given.juliaMode = location.view.juliaMode;
    return location;
}

} // namespace

void FractalViewer::saveLocation() {
    const Location location =
        locationOf(view.precise(), toolkitWindowSize(), view.iterationLimit(), shownStyle());
    const std::string text = locationText(
        location,
        "A view saved by fractal-viewer: open it again with\n"
        "fractal-viewer --location=FILE, or render it with fractal-render --location=FILE");
    std::string name, error;
    if (writeNumberedFile("location_", ".txt", locationCounter, text, name, error))
        say("location saved as " + name, 4.0);
    else
        say("location not saved: " + error, 8.0);
}
