// renderStep in the real window: budget, completion, uploads, and the set on screen.
#include "display/GL.h"
#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/support/ViewerWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int grid = 1024;
constexpr size_t rowBytes = grid * 4;

// A texel value no render writes: renders are always opaque.
constexpr unsigned char marker[4] = {1, 2, 3, 4};

std::vector<unsigned char> readTexture(const RenderSurface* s) {
    std::vector<unsigned char> texels(rowBytes * grid);
    glBindTexture(GL_TEXTURE_2D, s->texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return texels;
}

// Fills the texture, not the pixel buffer, with the marker, so that what the
// next upload replaces shows.
void markTexture(const RenderSurface* s) {
    std::vector<unsigned char> texels(rowBytes * grid);
    for (size_t i = 0; i < texels.size(); i += 4)
        std::memcpy(&texels[i], marker, 4);
    glBindTexture(GL_TEXTURE_2D, s->texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, grid, grid, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

// Rows first .. end - 1 of the texture hold the pixel buffer's rows, and
// every other row still holds the marker.
void expectUploadedRows(const RenderSurface* s, int first, int end) {
    const std::vector<unsigned char> texels = readTexture(s);
    int wrongRows = 0;
    for (int row = 0; row < grid; ++row) {
        const size_t offset = static_cast<size_t>(row) * rowBytes;
        const unsigned char* t = &texels[offset];
        bool ok;
        if (row >= first && row < end) {
            ok = std::memcmp(t, s->pixels + offset, rowBytes) == 0;
        } else {
            ok = true;
            for (size_t i = 0; i < rowBytes; i += 4)
                ok = ok && std::memcmp(t + i, marker, 4) == 0;
        }
        if (!ok && wrongRows++ < 5)
            ADD_FAILURE() << "texture row " << row << " should "
                          << (row >= first && row < end ? "be uploaded" : "keep the marker");
    }
    EXPECT_EQ(wrongRows, 0);
}

class Renderer : public testing::Test {
protected:
    void SetUp() override { testwindow::reset(); }

    // Runs renderStep until the render completes; returns the number of calls.
    int finishRender() {
        int calls = 0;
        while (!v.scan.renderDone && calls < 1000) {
            v.renderStep();
            ++calls;
        }
        return calls;
    }

    FractalViewer& v = testwindow::viewer();
};

TEST_F(Renderer, FirstCallUploadsRowsZeroTo743) {
    markTexture(v.transition.frontSurface);
    v.renderStep();
    EXPECT_EQ(v.scan.scanX, 768);
    EXPECT_EQ(v.scan.scanY, 744);
    EXPECT_EQ(v.scan.blockSize, 8);
    // Rows 744 to 751 already hold 96 painted blocks in the buffer; they
    // follow in the call that completes their row of blocks.
    expectUploadedRows(v.transition.frontSurface, 0, 744);
}

TEST_F(Renderer, SecondCallChangesPassAndUploadsTheWholeTexture) {
    v.renderStep();
    markTexture(v.transition.frontSurface);
    v.renderStep();
    EXPECT_EQ(v.scan.blockSize, 4);
    EXPECT_EQ(v.scan.blockStep, 4);
    EXPECT_EQ(v.scan.skipMask, 7);
    EXPECT_EQ(v.scan.scanX, 768);
    EXPECT_EQ(v.scan.scanY, 116);
    expectUploadedRows(v.transition.frontSurface, 0, grid);
}

TEST_F(Renderer, CompleteRenderTakes117CallsAndMeasuresItsDuration) {
    v.stats.renderSeconds = -1.0;
    v.stats.clockSeconds = 7.75f;
    for (int call = 1; call < 117; ++call) {
        v.renderStep();
        ASSERT_FALSE(v.scan.renderDone) << "call " << call;
        ASSERT_EQ(v.stats.renderSeconds, -1.0);
    }
    markTexture(v.transition.frontSurface);
    v.renderStep();
    EXPECT_TRUE(v.scan.renderDone);
    EXPECT_EQ(v.scan.blockSize, 0);
    EXPECT_EQ(v.scan.scanX, 0);
    EXPECT_EQ(v.scan.scanY, 0);
    EXPECT_EQ(v.stats.renderSeconds, 7.75 - v.stats.renderStart);
    expectUploadedRows(v.transition.frontSurface, 0, grid);
}

TEST_F(Renderer, CallAfterCompletionUploadsRowZeroAlone) {
    ASSERT_EQ(finishRender(), 117);
    const std::vector<unsigned char> image(v.transition.frontSurface->pixels,
                                           v.transition.frontSurface->pixels + rowBytes * grid);
    const double seconds = v.stats.renderSeconds;
    v.stats.clockSeconds += 5.0f;
    for (int call = 0; call < 2; ++call) {
        markTexture(v.transition.frontSurface);
        v.renderStep();
        expectUploadedRows(v.transition.frontSurface, 0, 1);
    }
    EXPECT_TRUE(v.scan.renderDone);
    EXPECT_EQ(v.scan.blockSize, 0);
    EXPECT_EQ(v.stats.renderSeconds, seconds);
    EXPECT_EQ(std::memcmp(image.data(), v.transition.frontSurface->pixels, image.size()), 0);
}

TEST_F(Renderer, TransitionHalvesTheBudget) {
    v.transition.transitionActive = true;
    v.renderStep();
    // 6,000 = 46 rows of 128 positions + 112.
    EXPECT_EQ(v.scan.scanX, 896);
    EXPECT_EQ(v.scan.scanY, 368);
    v.renderStep();
    EXPECT_EQ(v.scan.scanX, 768); // two half calls reach where one full call does
    EXPECT_EQ(v.scan.scanY, 744);
    v.transition.transitionActive = false;
    v.renderStep();
    EXPECT_EQ(v.scan.blockSize, 4); // 24,000 positions: into pass 2
}

TEST_F(Renderer, TextureEqualsThePixelBufferAfterACompleteRender) {
    markTexture(v.transition.frontSurface);
    ASSERT_EQ(finishRender(), 117);
    const std::vector<unsigned char> texels = readTexture(v.transition.frontSurface);
    EXPECT_EQ(std::memcmp(texels.data(), v.transition.frontSurface->pixels, texels.size()), 0);
}

// Whatever evaluates the slices, each texel ends with the colour of its own
// evaluation by the point evaluator, opaque.
TEST_F(Renderer, CompleteRenderHoldsEveryTexelsOwnColour) {
    testwindow::changePlainView([&](View& p) {
        p.centerX = -0.7436;
        p.centerY = 0.1318;
        p.viewWidth = 0.002;
    });
    for (const int mode : {3, 5, 7}) {
        testwindow::changePlainView([&](View& p) { p.colourMode = mode; });
        v.updateView();
        ASSERT_EQ(finishRender(), 117);
        long mismatches = 0;
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x) {
                const PaletteEntry& e = v.palette[v.evaluate(x, y)];
                const unsigned char expected[4] = {e.red, e.green, e.blue, 255};
                const unsigned char* texel = v.transition.frontSurface->pixels +
                                             static_cast<size_t>(y) * rowBytes +
                                             static_cast<size_t>(x) * 4;
                mismatches += std::memcmp(texel, expected, 4) != 0;
            }
        EXPECT_EQ(mismatches, 0) << "colour mode " << mode;
    }
}

TEST_F(Renderer, WindowShowsTheSetAfterACompleteRender) {
    testwindow::displayFrame(); // a back buffer of the window's current size
    ASSERT_EQ(finishRender(), 117);
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = testwindow::drawAndRead(width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    // The window centre is the view centre (-0.5, 0.000001), inside the set.
    const testwindow::Rgb centre = testwindow::pixelAt(frame, width, 400, 300);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
    // Around (-2.4, -1.4) every point escapes at once: palette entry 1 in
    // mode 5, and linear filtering of equal texels keeps it.
    for (auto [x, y] : {std::pair{0, 0}, {20, 20}, {799, 0}, {0, 599}, {799, 599}}) {
        const testwindow::Rgb corner = testwindow::pixelAt(frame, width, x, y);
        EXPECT_GT(corner.r + corner.g + corner.b, 0) << x << ", " << y;
    }
    const testwindow::Rgb near = testwindow::pixelAt(frame, width, 20, 20);
    EXPECT_NEAR(near.r, v.palette[1].red, 1);
    EXPECT_NEAR(near.g, v.palette[1].green, 1);
    EXPECT_NEAR(near.b, v.palette[1].blue, 1);
}

TEST_F(Renderer, SquareWindowShowsEveryTexelExactly) {
    // At 1024 x 1024 each texel maps onto one window pixel.
    testwindow::resizeTo(1024, 1024);
    // Mesa resizes the back buffer at the next swap.
    testwindow::displayFrame();
    ASSERT_EQ(finishRender(), 117);
    int width = 0, height = 0;
    const std::vector<uint8_t> frame = testwindow::drawAndRead(width, height);
    ASSERT_EQ(width, grid);
    ASSERT_EQ(height, grid);
    long mismatches = 0;
    for (size_t texel = 0; texel < size_t{grid} * grid; ++texel)
        mismatches +=
            std::memcmp(&frame[texel * 3], v.transition.frontSurface->pixels + texel * 4, 3) != 0;
    EXPECT_EQ(mismatches, 0);
    // The picture is the set's: the centre (-0.5, 0.000001) is black.
    EXPECT_EQ(std::memcmp(&frame[(512 * grid + 512) * 3], "\0\0\0", 3), 0);
}

TEST_F(Renderer, DistanceThresholdFollowsTheZoom) {
    // Around c = i the set repeats itself at every scale: with the threshold
    // tied to the texel size, mode 7's boundary covers about the same share of
    // the escaped texels at each depth, where a fixed one would blacken the
    // deeper view entirely.
    testwindow::changePlainView([&](View& p) {
        p.centerX = 0.0;
        p.centerY = 1.0;
    });
    for (const double width : {1e-2, 1e-5}) {
        testwindow::changePlainView([&](View& p) {
            p.viewWidth = width;
            p.colourMode = 2;
        });
        v.updateView();
        std::vector<bool> escaped;
        for (int y = 0; y < grid; y += 8)
            for (int x = 0; x < grid; x += 8)
                escaped.push_back(v.evaluate(x, y) != 1024);
        testwindow::changePlainView([&](View& p) { p.colourMode = 7; });
        v.updateView();
        int outside = 0, boundary = 0;
        size_t i = 0;
        for (int y = 0; y < grid; y += 8)
            for (int x = 0; x < grid; x += 8)
                if (escaped[i++]) {
                    ++outside;
                    boundary += v.evaluate(x, y) == 1024;
                }
        ASSERT_GT(outside, 0);
        const double share = static_cast<double>(boundary) / outside;
        EXPECT_GT(share, 0.004) << "width " << width;
        EXPECT_LT(share, 0.03) << "width " << width;
    }
}

TEST_F(Renderer, DegenerateViewsStillCompleteWithinTheGrid) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const double width : {0.0, inf, std::nan("")}) {
        testwindow::changePlainView([&](View& p) {
            p.centerX = 40.0;
            p.viewWidth = width;
            p.colourMode = 3;
        });
        v.updateView();
        EXPECT_GE(v.evalParams().maxIterations, 256);
        EXPECT_LE(v.evalParams().maxIterations, 4096);
        EXPECT_EQ(finishRender(), 117) << "width " << width;
        for (size_t i = 3; i < rowBytes * grid; i += 4)
            ASSERT_EQ(v.transition.frontSurface->pixels[i], 255) << "width " << width;
    }
}

} // namespace
