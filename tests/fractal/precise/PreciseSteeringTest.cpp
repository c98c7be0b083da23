// Zooms and pans on exact decimal views keep every digit the view needs.
#include "fractal/numbers/MpfrNumber.h"
#include "fractal/precise/PreciseSteering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

const FrameSize window{1000, 750};

double asDouble(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// |a - b| in units of `unit`, all three decimal text, at `bits`.
double distanceIn(const std::string& a, const std::string& b, const std::string& unit, long bits) {
    MpfrNumber x(bits), y(bits), u(bits);
    x.set(a);
    y.set(b);
    u.set(unit);
    mpfr_sub(x.get(), x.get(), y.get(), MPFR_RNDN);
    mpfr_div(x.get(), x.get(), u.get(), MPFR_RNDN);
    return std::fabs(mpfr_get_d(x.get(), MPFR_RNDN));
}

} // namespace

TEST(PreciseSteering, DoublesAreWrittenOutExactly) {
    for (const double value : {-0.5, 0.000001, 4.0, 1e-300, -1.7598171308048478, 0x1p-1074}) {
        View v;
        v.centerX = value;
        const PreciseView p = preciseViewOf(v);
        EXPECT_EQ(asDouble(p.centerX), value) << p.centerX;
        MpfrNumber exact(1100), text(1100);
        mpfr_set_d(exact.get(), value, MPFR_RNDN);
        text.set(p.centerX);
        EXPECT_TRUE(mpfr_equal_p(exact.get(), text.get())) << p.centerX;
    }
}

// Four hundred zooms in at scattered pixels, from the switch's width down to
// about 1e-130: each lands within 2^-60 of a texel of the point clicked, as
// an independent computation at 3000 bits finds it, and the width is the
// start's divided by 2^k exactly.
TEST(PreciseSteering, EveryZoomLandsOnTheClickedPointAndHalvesTheWidthExactly) {
    View start;
    start.centerX = -1.7497591451303665;
    start.centerY = 0.0000000000000011;
    start.viewWidth = 4e-9;
    PreciseView view = preciseViewOf(start);
    const long bits = 3000;
    MpfrNumber exactWidth(bits);
    exactWidth.set(view.viewWidth);
    for (int k = 0; k < 400; ++k) {
        const PixelPoint at{250 + (k * 37) % 500, 190 + (k * 53) % 370};
        const PreciseView next = zoomedAbout(view, at, window, true);
        MpfrNumber x(bits), y(bits), width(bits), move(bits);
        x.set(view.centerX);
        y.set(view.centerY);
        width.set(view.viewWidth);
        mpfr_mul_si(move.get(), width.get(), 2 * at.x - window.width, MPFR_RNDN);
        mpfr_div_si(move.get(), move.get(), 2 * window.width, MPFR_RNDN);
        mpfr_add(x.get(), x.get(), move.get(), MPFR_RNDN);
        mpfr_mul_si(move.get(), width.get(), 2 * at.y - window.height, MPFR_RNDN);
        mpfr_div_si(move.get(), move.get(), 2 * window.width, MPFR_RNDN);
        mpfr_add(y.get(), y.get(), move.get(), MPFR_RNDN);
        mpfr_div_2ui(exactWidth.get(), exactWidth.get(), 1, MPFR_RNDN);
        MpfrNumber steeredWidth(bits), texel(bits);
        steeredWidth.set(next.viewWidth);
        ASSERT_TRUE(mpfr_equal_p(exactWidth.get(), steeredWidth.get()))
            << "zoom " << k << ": " << next.viewWidth;
        mpfr_div_si(texel.get(), steeredWidth.get(), 1024, MPFR_RNDN);
        const std::string texelText = decimalText(texel.get());
        ASSERT_LT(distanceIn(next.centerX, decimalText(x.get()), texelText, bits), 0x1p-60)
            << "zoom " << k;
        ASSERT_LT(distanceIn(next.centerY, decimalText(y.get()), texelText, bits), 0x1p-60)
            << "zoom " << k;
        view = next;
    }
    // Digits follow the depth, not the number of zooms.
    EXPECT_LT(view.centerX.size(), 200u) << view.centerX;
}

TEST(PreciseSteering, ZoomsAboutTheMiddleKeepTheCentre) {
    PreciseView view;
    view.centerX = "-0.74364388703715870475219150611477";
    view.centerY = "0.13182590420531197049484790181029";
    view.viewWidth = "3e-25";
    // The centre pixel stays the centre both ways, to 2^-60 of a texel.
    const PixelPoint middle{window.width / 2, window.height / 2};
    const std::string texel = "1e-28";
    const PreciseView in = zoomedAbout(view, middle, window, true);
    EXPECT_LT(distanceIn(in.centerX, view.centerX, texel, 400), 0x1p-60);
    EXPECT_EQ(distanceIn(in.viewWidth, "1.5e-25", "1e-40", 400), 0.0);
    const PreciseView back = zoomedAbout(in, middle, window, false);
    EXPECT_EQ(distanceIn(back.viewWidth, view.viewWidth, "1e-40", 400), 0.0);
    EXPECT_LT(distanceIn(back.centerY, view.centerY, texel, 400), 0x1p-60);
    // A view given by its zoom stays so: the zoom doubles, then halves.
    PreciseView byZoom = view;
    byZoom.viewWidth.clear();
    byZoom.zoom = "1.00E050";
    const PreciseView deeper = zoomedAbout(byZoom, PixelPoint{100, 600}, window, true);
    EXPECT_TRUE(deeper.viewWidth.empty());
    EXPECT_EQ(distanceIn(deeper.zoom, "2e50", "1", 400), 0.0);
    EXPECT_EQ(distanceIn(zoomedAbout(deeper, middle, window, false).zoom, "1e50", "1", 400), 0.0);
}

TEST(PreciseSteering, FourQuarterPansMoveOneWidthAndOneHeight) {
    PreciseView view;
    view.centerX = "0.25000000000000000000000000000000000000000000000123";
    view.centerY = "-0.00000000000000000000000000000000000000000000000001";
    view.viewWidth = "1e-45";
    PreciseView moved = view;
    for (int k = 0; k < 4; ++k)
        moved = panned(moved, 0.25, -0.25, window);
    // One width right, and one height (0.75 widths) up.
    MpfrNumber x(600), y(600), width(600);
    x.set(view.centerX);
    y.set(view.centerY);
    width.set(view.viewWidth);
    mpfr_add(x.get(), x.get(), width.get(), MPFR_RNDN);
    mpfr_mul_d(width.get(), width.get(), 0.75, MPFR_RNDN);
    mpfr_sub(y.get(), y.get(), width.get(), MPFR_RNDN);
    const std::string texel = "1e-48";
    EXPECT_LT(distanceIn(moved.centerX, decimalText(x.get()), texel, 600), 0x1p-60);
    EXPECT_LT(distanceIn(moved.centerY, decimalText(y.get()), texel, 600), 0x1p-60);
    EXPECT_EQ(moved.viewWidth, view.viewWidth);
}

namespace {

// The plane point under pixel `at` of `view` in `window`, at `bits`:
//     centre + width * (2 at - window) / (2 window.width)
void pointUnder(const PreciseView& view, PixelPoint at, long bits, MpfrNumber& x, MpfrNumber& y) {
    MpfrNumber width(bits), move(bits);
    width.set(view.viewWidth);
    x.set(view.centerX);
    y.set(view.centerY);
    mpfr_mul_si(move.get(), width.get(), 2 * at.x - window.width, MPFR_RNDN);
    mpfr_div_si(move.get(), move.get(), 2 * window.width, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), move.get(), MPFR_RNDN);
    mpfr_mul_si(move.get(), width.get(), 2 * at.y - window.height, MPFR_RNDN);
    mpfr_div_si(move.get(), move.get(), 2 * window.width, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), move.get(), MPFR_RNDN);
}

} // namespace

// Three hundred wheel steps, two in for each one out, at scattered pixels
// from the switch's width down to about 1e-38, the corners included: the
// point under the pointer stays there to within 2^-60 of a texel, as an
// independent computation at 3000 bits finds it, and the width halves or
// doubles exactly.
TEST(PreciseSteering, EveryWheelStepKeepsThePointUnderThePointer) {
    View start;
    start.centerX = -0.10109636384562;
    start.centerY = 0.95628651080914;
    start.viewWidth = 4e-9;
    PreciseView view = preciseViewOf(start);
    const long bits = 3000;
    for (int k = 0; k < 300; ++k) {
        const bool in = k % 3 != 2;
        const PixelPoint at{(k * 37) % (window.width + 1), (k * 53) % (window.height + 1)};
        const PreciseView next = zoomedKeeping(view, at, window, in);
        MpfrNumber width(bits), nextWidth(bits), texel(bits);
        width.set(view.viewWidth);
        nextWidth.set(next.viewWidth);
        if (in)
            mpfr_div_2ui(width.get(), width.get(), 1, MPFR_RNDN);
        else
            mpfr_mul_2ui(width.get(), width.get(), 1, MPFR_RNDN);
        ASSERT_TRUE(mpfr_equal_p(width.get(), nextWidth.get())) << "step " << k;
        MpfrNumber x(bits), y(bits), nextX(bits), nextY(bits);
        pointUnder(view, at, bits, x, y);
        pointUnder(next, at, bits, nextX, nextY);
        mpfr_div_si(texel.get(), nextWidth.get(), 1024, MPFR_RNDN);
        const std::string texelText = decimalText(texel.get());
        ASSERT_LT(distanceIn(decimalText(nextX.get()), decimalText(x.get()), texelText, bits),
                  0x1p-60)
            << "step " << k;
        ASSERT_LT(distanceIn(decimalText(nextY.get()), decimalText(y.get()), texelText, bits),
                  0x1p-60)
            << "step " << k;
        view = next;
    }
}
