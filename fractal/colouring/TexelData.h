// What an engine delivers of one texel to the colouring stage: the count and, as asked, what lies past it.
#pragma once

#include <cstdint>

// What a colouring reads beyond the escape count; each costs the engines
// work, so a texel carries only what its colouring declared.
enum Need : unsigned {
    needsContinuous = 1u, // the continuous count, from the large radius
    needsDerivative = 2u, // the distance estimate and its direction
    needsPhase = 4u,      // the final angle
};
using Needs = unsigned;

// The count of a texel that did not escape.
constexpr std::uint32_t insideCount = 0xFFFFFFFFu;

// The radius the continuous count is taken at: the engines' own bailout
// is 2, whose continuous count keeps a faint band at every integer count
// (its error falls like 1 / R^2); a few plain steps past the bailout reach
// this one.
constexpr double largeRadius = 65536.0;

// One texel. The continuous count is count + fraction, fraction in [0, 1):
// count is the first iteration whose |z| passed largeRadius, and fraction
// 1 - log2(ln|z| / ln R) there. (deX, deY) is the distance estimate
// 2 |z| ln|z| / |dz| in texels as its length, pointing along z / dz, away
// from the set. phase is arg(z) in turns, [0, 1). Fields not asked for
// are 0, and so are all but the count inside.
struct TexelData {
    std::uint32_t count = insideCount;
    float fraction = 0.0f;
    float deX = 0.0f, deY = 0.0f;
    float phase = 0.0f;

    bool inside() const { return count == insideCount; }
    double continuous() const { return static_cast<double>(count) + static_cast<double>(fraction); }
};
