// The viewer's front surface against a rendered image, texel for pixel, for the tests that hold the two to each other.
#pragma once

#include "display/RenderSurface.h"
#include "fractal/FractalViewer.h"
#include "tests/tool/RenderedPng.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <string>

// A double as the shortest text that reads back to it, for the renderer's options.
inline std::string exactText(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A 1024 x 1024 image against the viewer's 1024 x 1024 front surface; the
// first difference is named.
inline void expectFrontSurfaceIs(const RenderedPng& image, const FractalViewer& v) {
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, 1024);
    ASSERT_EQ(image.height, 1024);
    const unsigned char* texels = v.transition.frontSurface->pixels;
    int wrong = 0;
    for (std::size_t i = 0; i < std::size_t{1024} * 1024; ++i) {
        const bool same = image.rgb[i * 3] == texels[i * 4] &&
                          image.rgb[i * 3 + 1] == texels[i * 4 + 1] &&
                          image.rgb[i * 3 + 2] == texels[i * 4 + 2];
        if (!same && wrong++ == 0)
            ADD_FAILURE() << "first difference at texel " << i % 1024 << ", " << i / 1024;
    }
    EXPECT_EQ(wrong, 0);
}
