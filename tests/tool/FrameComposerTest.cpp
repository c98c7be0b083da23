// Frames composed from two keyframes: a keyframe's own width shows that keyframe scaled down, and
// passing a keyframe jumps no more than the frames around it move.
#include "tool/video/FrameComposer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// A pattern of the plane with detail at every scale down to `finest`.
unsigned char pattern(double x, double y, int channel) {
    double v = 0.0;
    for (double s = 1.0; s > 1.0 / 64; s *= 0.5)
        v += std::sin((x * (3 + channel) + y * 5) / s) * std::cos((x * 7 - y * (2 + channel)) / s) *
             s;
    return static_cast<unsigned char>(std::lround(127.5 + 60.0 * v));
}

// Keyframe k of a dive whose target is 1 wide: 2^k wide, centred at 0.
Image keyframe(int k, int width, int height) {
    Image image(width, height, PixelFormat::rgb8);
    const double w = std::ldexp(1.0, k), h = w * height / width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                image.bytes[image.offset(x, y) + static_cast<std::size_t>(c)] =
                    pattern(((x + 0.5) / width - 0.5) * w, ((y + 0.5) / height - 0.5) * h, c);
    return image;
}

Image compose(const Image& outer, const Image* inner, double progress, int w, int h) {
    Image frame(w, h, PixelFormat::rgb8);
    composeFrame(outer, inner, FrameSpan{0.0, 1, progress, innerKeyframeWeight(progress)}, frame, 0,
                 h);
    return frame;
}

double meanDifference(const Image& a, const Image& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i)
        sum += std::abs(static_cast<int>(a.bytes[i]) - static_cast<int>(b.bytes[i]));
    return sum / static_cast<double>(a.bytes.size());
}

TEST(FrameComposer, AtAKeyframesWidthTheFrameIsThatKeyframeScaledDown) {
    const Image outer = keyframe(1, 96, 64), inner = keyframe(0, 96, 64);
    const Image frame = compose(outer, &inner, 0.0, 48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += outer.bytes[outer.offset(2 * x + dx, 2 * y + dy) +
                                           static_cast<std::size_t>(c)];
                ASSERT_NEAR(frame.bytes[frame.offset(x, y) + static_cast<std::size_t>(c)],
                            sum / 4.0, 0.5 + 1e-3)
                    << x << "," << y << " channel " << c;
            }
}

// Frames of a dive across keyframe 1's width, from keyframes of 1.5 times
// the frame's size, 1/512 of a zoom apart: the step onto the keyframe's
// width is no larger than the steps before and after it. (Left unblended,
// it was ten times as large; with a border that does not narrow, twice.)
TEST(FrameComposer, PassingAKeyframeMovesNoMoreThanTheFramesAroundIt) {
    const int w = 64, h = 40, kw = 96, kh = 60;
    const Image k0 = keyframe(0, kw, kh), k1 = keyframe(1, kw, kh), k2 = keyframe(2, kw, kh);
    const double step = 1.0 / 512.0; // zooming alone moves the frame little
    std::vector<Image> frames;
    for (int i = -4; i <= 4; ++i) {
        // i < 0: wider than keyframe 1 (between 2 and 1); i >= 0: between 1 and 0.
        const double above = 1.0 - i * step;
        if (above > 1.0)
            frames.push_back(compose(k2, &k1, 2.0 - above, w, h));
        else
            frames.push_back(compose(k1, &k0, 1.0 - above, w, h));
    }
    std::vector<double> steps;
    for (std::size_t i = 1; i < frames.size(); ++i)
        steps.push_back(meanDifference(frames[i - 1], frames[i]));
    double around = 0.0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (i != 3)
            around = std::max(around, steps[i]);
    EXPECT_LE(steps[3], 1.5 * around) << "the step onto keyframe 1";
    EXPECT_GT(around, 0.0);
}

} // namespace
