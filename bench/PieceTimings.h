// A render's pieces of work timed on one thread of this machine, and kept in a file between runs.
#pragma once

#include "bench/ThreadSchedule.h"
#include "tool/RenderRequest.h"

#include <string>

struct PieceTimings {
    RenderWork work;
    int width = 0, height = 0;
    int pieceTexels = 0;      // a piece's texels; a row's last piece may have fewer
    bool deep = false;        // the engine the renderer takes for the view
    double preparation = 0.0; // the engine's, before the first row
    double rowsWhole = 0.0;   // every row evaluated in one call, as a slice's rows are
    double piecesAlone = 0.0; // the same texels, one call a piece
};

// Times the request's view on one thread: each piece of `pieceTexels`
// texels alone, then its row whole, the pieces scaled to sum to the row;
// the encoder's copy of each row; libpng's work on each row and the band
// writer's on each band, writeRgbPng and writeRgbPngInBands (on one
// thread, with the tree's band size) over the real rows into /dev/null.
// False with a one-line `error`; only the compact form of an 8-bit PNG is
// timed.
bool timePieces(const RenderRequest& request, int pieceTexels, PieceTimings& timings,
                std::string& error);

// The timings a file holds, when it holds them for this width, height,
// piece and band size; false otherwise.
bool loadTimings(const std::string& path, int width, int height, int pieceTexels, int bandRows,
                 PieceTimings& timings);
bool saveTimings(const std::string& path, const PieceTimings& timings);

// The band writer's rows a band, for the tree's band size.
int pngBandRows(int width, int height);
