// How deep the statistics panel says the view is: the zoom a saved location gives it.
#pragma once

#include "fractal/SteeredView.h"

// The view's zoom in `window` as a power of ten: the window's height spans
// 4 / zoom of the plane, as in the location files both programs read, so
// the start view is 4/3 deep in an 800 x 600 window.
double panelLog10Zoom(const SteeredView& view, FrameSize window);
