// Where the antialiasing samples of a texel lie: the finer grid each engine evaluates them on.
#pragma once

#include "fractal/engine/Engine.h"
#include "fractal/engine/TexelEvaluator.h"

// The refinement's passes take k x k samples a texel, k = 2 and then 4.
constexpr int firstSamplePass = 2;
constexpr int lastSamplePass = 4;
int nextSamplePass(int k); // 0 after the last

// Pass k's samples of texel (c, r) sit on a regular k x k grid inside it:
// at (c - 1/2 + (i + 1/2) / k, r - 1/2 + (j + 1/2) / k), i, j = 0 .. k - 1,
// since a texel stands for the point at its middle. They are numbered on a
// grid of k times the picture's columns and rows, sample (k c + i, k r + j).
//
// The plain engine evaluates that grid as a view of its own: the steps
// divided by k and the origin moved back by (k - 1) / (2k) of a step. The
// deep engine maps a grid position to its offset from the centre, which
// for even k lies half a sample off every integer position of a k-times
// grid; so its samples lie on a grid of deepSampleScale times the
// picture's, whose one reference serves both passes: sample (x, y) of pass
// k is its texel (q x - h, q y - h), q = deepSampleScale / k, h = q (k - 1) / 2.
// The texel's width (a power of two over the grid's) is exact on both.
constexpr int deepSampleScale = 2 * lastSamplePass;

// The picture that holds pass k's samples, for an engine of its own: the
// same view, limit and colouring. A deep picture's fine grid is the same
// for every pass.
Picture samplePicture(const Picture& picture, int k);

// Sample row y of pass k (0 .. k * rows - 1): its k * columns samples in
// order, on the grid of samplePicture(picture, k).
TexelRun sampleRow(const Picture& picture, int k, int y);

// A texel's width in the texels of samplePicture(picture, k): what a
// sample's distance estimate, measured in those, is divided by to be
// measured in the picture's texels, as the unrefined picture's is.
float sampleScale(const Picture& picture, int k);
