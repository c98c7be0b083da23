// A saved location's zoom: the fewest digits that give the view's width back, read back as the viewer reads it.
#include "fractal/precise/Location.h"
#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseSteering.h"
#include "fractal/precise/ZoomText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

FloatExp mantissaOf(const std::string& decimal) {
    MpfrNumber value(4096);
    value.set(decimal);
    return toFloatExp(value.get());
}

// The width the window shows for a location's zoom, as the viewer opens it.
std::string widthOfZoom(const std::string& zoom, FrameSize window) {
    PreciseView view;
    view.centerX = "-1.25";
    view.zoom = zoom;
    return byWidth(view, window).viewWidth;
}

std::size_t significantDigits(const std::string& text) {
    std::size_t digits = 0;
    for (char c : text.substr(0, text.find('e')))
        digits += c >= '0' && c <= '9';
    return digits;
}

TEST(ZoomText, ASavedZoomGivesTheSameWidthBackInTheFewestDigits) {
    struct Case {
        const char* name;
        std::string width;
        FrameSize window;
        std::size_t mostDigits;
    };
    const Case cases[] = {
        // The zoom a location gave: its own digits come back, not
        // 1.79329000000000005613648166648e4.
        {"a location's zoom", widthOfZoom("1.79329e4", {800, 600}), {800, 600}, 6},
        {"the start view", "4", {800, 600}, 17},
        {"forty halvings", exactDecimal(std::ldexp(4.0, -40)), {1024, 768}, 17},
        {"a panned double", exactDecimal(0.1), {640, 480}, 17},
        {"a deep width that no double holds", "1.234567890123456789012345e-500", {640, 480}, 40},
        {"a window one pixel high", "3", {1000, 1}, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zoom = zoomForWidth(c.width, c.window);
        EXPECT_LE(significantDigits(zoom), c.mostDigits) << zoom;

        Location saved;
        saved.view.centerX = "-1.25";
        saved.view.centerY = "0";
        saved.view.zoom = zoom;
        saved.view.viewWidth.clear();
        saved.given.centerX = saved.given.centerY = saved.given.extent = true;
        Location read;
        std::string error;
        ASSERT_TRUE(parseLocation(locationText(saved, "saved"), read, error)) << error;
        const FloatExp want = mantissaOf(c.width);
        const FloatExp got = mantissaOf(widthOfZoom(read.view.zoom, c.window));
        EXPECT_EQ(got.mantissa, want.mantissa) << zoom;
        EXPECT_EQ(got.exponent, want.exponent) << zoom;

        // One digit fewer would give another width: none is wasted.
        const std::size_t digits = significantDigits(zoom);
        if (digits > 1) {
            MpfrNumber shorter(256);
            shorter.set(zoom);
            const FloatExp off =
                mantissaOf(widthOfZoom(decimalText(shorter.get(), digits - 1), c.window));
            EXPECT_FALSE(off.mantissa == want.mantissa && off.exponent == want.exponent) << zoom;
        }
    }
}

} // namespace
