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
// use, the palette mode (the named colouring follows as its style).
Location locationOf(const PreciseView& view, FrameSize window, long long limit) {
    const PreciseView shown = byWidth(view, window);
    Location location;
    location.real = shown.centerX;
    location.imag = shown.centerY;
    location.zoom = zoomForWidth(shown.viewWidth, window);
    location.iterations = limit;
    location.mode = shown.colourMode;
    location.palette = shown.paletteIndex;
    location.julia = shown.juliaMode;
    location.juliaReal = shown.juliaX;
    location.juliaImag = shown.juliaY;
    return location;
}

} // namespace

void FractalViewer::saveLocation() {
    const Location location =
        locationOf(view.precise(), toolkitWindowSize(), view.iterationLimit());
    const std::string text = locationText(
        location, shownStyle(),
        "A view saved by fractal-viewer: open it again with\n"
        "fractal-viewer --location=FILE, or render it with fractal-render --location=FILE");
    std::string name, error;
    if (writeNumberedFile("location_", ".txt", locationCounter, text, name, error))
        say("location saved as " + name, 4.0);
    else
        say("location not saved: " + error, 8.0);
}
