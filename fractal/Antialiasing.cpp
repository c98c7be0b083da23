// The viewer's antialiasing: a complete picture at rest refined band by band, painted as the bands come, abandoned by any input.
#include "fractal/FractalViewer.h"

#include "display/RenderSurface.h"
#include "fractal/Engines.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace {

// How long the foot of the window names a change of the setting.
constexpr double newsSeconds = 4.0;

std::size_t imageBytes(const RenderSurface& s) {
    return static_cast<std::size_t>(s.rowBytes) * static_cast<std::size_t>(s.height);
}

} // namespace

void FractalViewer::toggleAntialiasing() {
    antialiasing = !antialiasing;
    if (!antialiasing) {
        restoreUnrefined();
        forgetRefinement();
        say("antialiasing off", newsSeconds);
    } else if (!scan.renderDone) {
        say("antialiasing on, once the picture is complete", newsSeconds);
    }
}

std::string FractalViewer::antialiasingText() const {
    const std::string k = std::to_string(refined.finished() ? lastSamplePass : refined.pass);
    return "antialiasing " + k + " x " + k;
}

bool FractalViewer::refinementDue() {
    if (!antialiasing || refined.finished() || refinement.started() || !scan.renderDone)
        return false;
    const MinibrotHunt::State searched = hunt.state();
    return !transition.transitionActive && !cycling && searched != MinibrotHunt::State::found &&
           searched != MinibrotHunt::State::none && engine().preparation() == Preparation::ready;
}

void FractalViewer::startRefinement() {
    const bool named = view.style().staged();
    // The deep engine measures its distance estimate in the texels of the
    // grid it evaluates: on the sample grid the distance mode's lines
    // would come out several times thinner than the picture's.
    if (picture.deep && !named && picture.params.colouredBy(ColourMode::distanceEstimate)) {
        refined.pass = 0;
        say("antialiasing: not in the distance mode below the switch width", newsSeconds);
        return;
    }
    RefinementStart from;
    from.picture = picture;
    from.orbits = engines->orbits();
    from.colours =
        named ? SampleColours::ofColouring(*staged.colouring(), staged.gradient(),
                                           staged.colourContext(), staged.colouring()->needs)
              : SampleColours::ofPalette(palette);
    from.pass = refined.pass;
    from.firstRow = refined.nextRow;
    try {
        refinement.start(std::move(from));
    } catch (const std::system_error&) {
        refined.pass = 0;
        say("antialiasing: no thread to spare", newsSeconds);
    }
}

// Waits of at most a sixtieth of a second, so that an input waits no
// longer for the idle call to return; bands are painted no more often than
// the frame pacing allows, except the last.
bool FractalViewer::paintRefinedBands() {
    const double due = pacing.secondsToNextFrame(FramePacing::Clock::now());
    const bool frameDue = !(due > 0);
    const double wait =
        frameDue ? FramePacing::shortestPeriod : std::min(due, FramePacing::shortestPeriod);
    if (!refinement.awaitBands(wait, !frameDue))
        return false;
    std::vector<RefinedBand> bands;
    const bool last = refinement.take(bands);
    RenderSurface& front = *transition.frontSurface;
    if (!bands.empty()) {
        if (unrefined.empty())
            unrefined.assign(front.pixels, front.pixels + imageBytes(front));
        int firstRow = front.height, endRow = 0;
        for (const RefinedBand& band : bands) {
            paintBand(band);
            firstRow = std::min(firstRow, band.firstRow);
            endRow = std::max(endRow, band.firstRow + band.rowCount);
        }
        front.uploadRows(firstRow, endRow);
    }
    if (last)
        endRefinement();
    return true;
}

void FractalViewer::paintBand(const RefinedBand& band) {
    RenderSurface& front = *transition.frontSurface;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.grid.columns) * 4;
    for (int r = 0; r < band.rowCount; ++r)
        std::memcpy(front.pixels + static_cast<std::size_t>(band.firstRow + r) *
                                       static_cast<std::size_t>(front.rowBytes),
                    band.pixels.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes);
    refined.paint(band, picture.grid.rows);
}

void FractalViewer::endRefinement() {
    const char* failure = refinement.failure();
    refinement.stop();
    if (failure) {
        refined.pass = 0;
        say(std::string("antialiasing: ") + failure, newsSeconds);
    } else if (refined.finished()) {
        say(antialiasingText(), newsSeconds);
    }
}

void FractalViewer::forgetRefinement() {
    refinement.stop();
    refined = RefinementProgress{};
    unrefined.clear();
}

void FractalViewer::restoreUnrefined() {
    refinement.stop();
    RenderSurface& front = *transition.frontSurface;
    if (unrefined.size() != imageBytes(front))
        return;
    std::memcpy(front.pixels, unrefined.data(), unrefined.size());
    front.uploadRows(0, front.height);
}
