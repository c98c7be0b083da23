// The writer of each output format, found by the format's extension.
#include "tool/ImageWriters.h"

#include "tool/ExrOutput.h"
#include "tool/PngOutput.h"

#include <cstring>
#include <stdexcept>

// Pairs each output format's extension with the functions that write it and state its layout
// needs, and finds a format's entry by comparing the extension's text.
const std::vector<ImageWriter>& imageWriters() {
    static const std::vector<ImageWriter> writers = {
        {"png", writePng, pngNeeds},
        {"exr", writeExr, exrNeeds},
    };
    return writers;
}

const ImageWriter& writerOf(const OutputFormat& format) {
    // The table is static, so the returned reference stays valid after the call.
    for (const ImageWriter& writer : imageWriters())
        if (std::strcmp(writer.extension, format.extension) == 0)
            return writer;
    throw std::logic_error(std::string("no writer for ") + format.name + " files");
}
