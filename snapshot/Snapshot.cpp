// saveSnapshot: the window's frame read back and written as a numbered PNG.
#include "fractal/FractalViewer.h"

#include "display/GL.h"
#include "fractal/RenderCommand.h"
#include "snapshot/SnapshotFile.h"
#include "snapshot/SnapshotName.h"

#include <cstdlib>

// The renderer's command for the picture: the view as the viewer holds it,
// every digit below the switch, with the limit in use, the window's size
// and the colours shown.
std::string FractalViewer::viewCommand() const {
    PreciseView shown = view.precise();
    shown.fixedIterations = view.iterationLimit();
    shown.style = shownStyle();
    return renderCommandFor(shown, FrameSize{windowWidth, windowHeight});
}

void FractalViewer::saveSnapshot() {
    ++snapshotCounter;
    char name[64];
    snapshotFileName(name, sizeof name, windowWidth, windowHeight, snapshotCounter);

    const size_t bytes = static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight) * 3;
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        say(std::string("snapshot not saved: no memory for the pixels of ") + name, 8.0);
        return;
    }
    // After a swap the back buffer's content is undefined, so compose the
    // frame the user is about to see into it before reading it back. The
    // clock ticks as for any frame, so a running transition keeps its pace.
    // The frame state reads the back buffer, with rows packed at 4 bytes,
    // which rows of a multiple-of-4 width of 3-byte pixels meet unpadded.
    footLineHidden = true;
    draw();
    footLineHidden = false;
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    const std::string command = viewCommand();
    std::string error;
    // Only now, with the pixels read, may the news reach the window.
    if (saveSnapshotFile(name, pixels, windowWidth, windowHeight, command.c_str(), &error))
        say(std::string("saved ") + name, 4.0);
    else
        say("snapshot not saved: " + error, 8.0);
    std::free(pixels);
}
