// The built-in gradients: their names, and the qualities a deep zoom asks of them.
#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/OkLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

double distance(const OkLab& p, const OkLab& q) {
    return std::sqrt((p.lightness - q.lightness) * (p.lightness - q.lightness) +
                     (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

TEST(BuiltinGradients, NamesAreFewLowerCaseWordsThatLoad) {
    const std::vector<std::string>& names = builtinGradientNames();
    EXPECT_GE(names.size(), 5u);
    EXPECT_LE(names.size(), 7u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& name : names) {
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) {
            return c >= 'a' && c <= 'z';
        })) << name;
        Gradient gradient;
        ASSERT_TRUE(builtinGradient(name, gradient)) << name;
        EXPECT_EQ(gradient.name(), name);
        EXPECT_FALSE(gradient.empty()) << name;
    }
}

TEST(BuiltinGradients, UnknownNamesAreRefused) {
    Gradient gradient = Gradient::throughStops("kept", {{0.0, {0.5f, 0.5f, 0.5f}}});
    // None is a lower-case word: no built-in has any of these names.
    for (const char* name : {"", "Ember", "no such", "ember.ggr", "classic "})
        EXPECT_FALSE(builtinGradient(name, gradient)) << name;
    EXPECT_EQ(gradient.name(), "kept");
}

// Smooth counts need smooth cycles: no seam where the cycle closes and no
// hard edge inside. Neighbouring parts of a cycle must differ in
// lightness, and the darkest part must be short, or the set's black
// interior would merge with it.
TEST(BuiltinGradients, SuitDeepZooms) {
    for (const std::string& name : builtinGradientNames()) {
        Gradient gradient;
        ASSERT_TRUE(builtinGradient(name, gradient));
        const std::vector<LinearColour>& colours = gradient.colours();
        double darkest = 1.0, lightest = 0.0, largestStep = 0.0;
        std::size_t nearBlack = 0;
        OkLab previous = toOkLab(colours.back());
        for (const LinearColour& c : colours) {
            const OkLab lab = toOkLab(c);
            darkest = std::min(darkest, lab.lightness);
            lightest = std::max(lightest, lab.lightness);
            largestStep = std::max(largestStep, distance(lab, previous));
            nearBlack += lab.lightness < 0.25 ? 1u : 0u;
            previous = lab;
        }
        EXPECT_LT(largestStep, 0.01) << name << ": a seam or an edge";
        EXPECT_GT(lightest - darkest, 0.4) << name << ": too little contrast";
        EXPECT_GT(darkest, 0.15) << name << ": close to the interior's black";
        EXPECT_LT(static_cast<double>(nearBlack) / static_cast<double>(colours.size()), 0.05)
            << name << ": a long dark stretch";
    }
}

} // namespace
