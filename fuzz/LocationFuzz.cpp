// Fuzzes location files: the core's parser, and the renderer's bounded reader and number checks on top of it, which also take a PNG's or an EXR's View text.
#include "fractal/precise/KfrLocation.h"
#include "fractal/precise/Location.h"
#include "fractal/precise/PreciseView.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFile.h"
#include "tool/LocationFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

void checkParsed(const std::string& text, const Location& location, bool parsed,
                 const std::string& error) {
    if (!parsed) {
        require(error.rfind("line ", 0) == 0 || error.rfind("missing '", 0) == 0,
                "a refusal says where or what is missing", error);
        return;
    }
    const PreciseView& view = location.view;
    require(isDecimalNumber(view.centerX) && isDecimalNumber(view.centerY), "the centre is decimal",
            text);
    require(isPositiveDecimal(view.zoom), "the zoom is above 0", text);
    require(view.viewWidth.empty(), "a file's extent is its zoom alone", text);
    require(view.fixedIterations >= 0, "the limit is not negative", text);
}

// A PNG's or an EXR's first bytes: the reader takes the view from its View
// text instead of parsing the file as a location.
bool isPicture(const std::string& text) {
    return text.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0 ||
           text.compare(0, 4, "\x76\x2f\x31\x01", 4) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFile scratch("location");
    const std::string text(reinterpret_cast<const char*>(data), size);
    Location parsed;
    std::string error;
    const bool ok = parseLocation(text, parsed, error);
    checkParsed(text, parsed, ok, error);

    scratch.write(text.data(), text.size());
    Location read;
    std::string readError;
    if (!readLocationFile("--location", scratch.path, read, readError)) {
        require(readError.rfind("--location: ", 0) == 0, "the reader's refusal is labelled",
                readError);
        return 0;
    }
    if (isPicture(text)) {
        // A picture's View text: the same checks, its extent a width or a zoom.
        const PreciseView& view = read.view;
        require(isDecimalNumber(view.centerX) && isDecimalNumber(view.centerY),
                "a picture's centre is decimal", text);
        require(view.zoom.empty() != view.viewWidth.empty(), "a picture gives one extent", text);
        require(isPositiveDecimal(view.zoom.empty() ? view.viewWidth : view.zoom),
                "a picture's extent is above 0", text);
        return 0;
    }
    // A .kfr's text has its own reader and target (KfrFuzz.cpp).
    if (looksLikeKfr(text))
        return 0;
    require(ok, "the reader accepts only what the parser does", text);
    require(read.view.centerX == parsed.view.centerX && read.view.centerY == parsed.view.centerY &&
                read.view.zoom == parsed.view.zoom,
            "decimal numbers pass through digit for digit", text);
    require(read.view.fixedIterations <= maxIterationLimit,
            "the limit is one a request may ask for", text);
    return 0;
}
