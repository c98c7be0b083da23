// A render's rows of pixel values into the file its output's name asks for.
#include "tool/ImageEncoding.h"

#include "tool/ExrOutput.h"
#include "tool/ImageWriters.h"

// Settles the layout a request's pixels need and drives the rows through the writer of its output
// format, with an EXR written alongside if one is given. encodeImage works out the layout again
// from the request, so the rows it receives must have been made in layoutFor() of that same
// request.
PixelLayout layoutFor(const RenderRequest& request) {
    PixelLayout layout;
    layout.samples = request.supersample;
    layout.linear = request.supersample > 1; // the samples are averaged in linear light
    writerOf(request.outputFormat()).needs(request, layout);
    if (!request.exrBeside.empty())
        exrBesideNeeds(request, layout);
    return layout;
}

bool encodeImage(const RenderRequest& request, std::FILE* out, ImageRows& rows,
                 const PictureColours& colours, const std::string& title, const std::string& view,
                 std::string& error, std::FILE* exrBeside) {
    if (!rows.allocate()) {
        error = rows.error();
        return false;
    }
    const ImageWriter& writer = writerOf(request.outputFormat());
    const PixelLayout layout = layoutFor(request);
    if (!exrBeside)
        return writer.write({request, out, rows, colours, layout, title, view}, error);
    ExrRows beside(request, layout, request.exrBeside);
    if (!beside.start(exrBeside, request, view)) {
        error = beside.error();
        return false;
    }
    // The format's writer pulls its rows through this wrapper, which puts each into the EXR as it
    // passes, so the rows are computed only once.
    RowsWithExr both(rows, beside);
    if (!writer.write({request, out, both, colours, layout, title, view}, error))
        return false;
    // The EXR's last, partly filled band goes out only here. The comma expression stores the error
    // and yields false.
    return beside.finish() || (error = beside.error(), false);
}
