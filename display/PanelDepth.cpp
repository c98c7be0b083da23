// How deep the statistics panel says the view is.
#include "display/PanelDepth.h"

#include <algorithm>
#include <cmath>

double panelLog10Zoom(const SteeredView& view, FrameSize window) {
    // Below the switch the width may lie past any double's exponent.
    const double log10Width = view.deep() ? preciseScale(view.precise(), renderGrid).log10Width
                                          : std::log10(view.plain().viewWidth);
    // zoom = 4 / height = 4 window.width / (width window.height)
    const double aspect = static_cast<double>(std::max(window.width, 1)) /
                          static_cast<double>(std::max(window.height, 1));
    return std::log10(4.0 * aspect) - log10Width;
}
