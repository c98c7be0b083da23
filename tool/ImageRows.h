// A render's rows of pixel values, in order, from wherever they are computed: not yet an image.
#pragma once

#include <string>

// The encoder asks for row 0, then 1, and so on, each valid until the next
// call. The values (PixelValues.h) become an image's bytes, or an EXR's
// floats, only as the output's writer takes them, so this is not an Image
// nor an RgbRowSource: an image far larger than memory streams through. One process's threads compute them (BandPipeline), or the ranks of
// a cluster.
class ImageRows {
public:
    virtual ~ImageRows() = default;
    // Takes what the rows need before the first; on failure `error()` says why.
    virtual bool allocate() = 0;
    // Row `row` as width pixels' values (PixelValues.h), in the layout the
    // rows are made in; null when the render failed, and then `error()`
    // says why.
    virtual const int* row(int row) = 0;
    virtual const std::string& error() const = 0;
};
