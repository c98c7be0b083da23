// Fuzzes .kfr locations: their parser, and the renderer's reader on top of it with the gradient their Colors name.
#include "fractal/colouring/GradientFiles.h"
#include "fractal/precise/KfrLocation.h"
#include "fractal/precise/Location.h"
#include "fractal/precise/PreciseView.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFile.h"
#include "tool/LocationFile.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkParsed(const std::string& text, const KfrLocation& kfr, bool parsed,
                 const std::string& error) {
    if (!parsed) {
        require(error.rfind("line ", 0) == 0 || error.rfind("no ", 0) == 0,
                "a refusal says where or what is missing", error);
        return;
    }
    const PreciseView& l = kfr.location.view;
    require(isDecimalNumber(l.centerX) && isDecimalNumber(l.centerY), "the centre is decimal",
            text);
    require(isPositiveDecimal(l.zoom), "the zoom is above 0", text);
    // Only the lower bound is asked of the parser; the upper one, maxIterationLimit, is checked
    // below on what the reader returns.
    require(l.fixedIterations >= 0, "the limit is not negative", text);
    require(l.viewWidth.empty() && !kfr.location.given.juliaMode,
            "a .kfr gives a zoom and the Mandelbrot set", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so one file serves every input of the run and is removed when the process exits
    // normally.
    static const ScratchFile scratch("kfr", ".kfr");
    const std::string text(reinterpret_cast<const char*>(data), size);
    KfrLocation parsed;
    std::string error;
    const bool ok = parseKfrLocation(text, parsed, error);
    checkParsed(text, parsed, ok, error);
    Location ours;
    // parseLocation runs only for text that looks like a .kfr, and may overwrite `error`, so this
    // has to come after checkParsed has used it.
    require(!looksLikeKfr(text) || !parseLocation(text, ours, error),
            "no text is both a .kfr and one of our location files", text);

    scratch.write(text.data(), text.size());
    Location read;
    std::string readError;
    // The reader may refuse text the parser took, so `ok` is not consulted here; only the label on
    // the message matters.
    if (!readLocationFile("--location", scratch.path, read, readError)) {
        require(readError.rfind("--location: ", 0) == 0, "the reader's refusal is labelled",
                readError);
        return 0;
    }
    // A picture's signature sends the text to the picture reader instead.
    if (text.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0 ||
        text.compare(0, 4, "\x76\x2f\x31\x01", 4) == 0)
        return 0;
    // The implication runs one way: accepted by the reader means accepted by the parser. It also
    // makes `parsed` fit to compare with below.
    require(ok, "the reader accepts only what the parser does", text);
    const PreciseView& given = parsed.location.view;
    // These are string comparisons, so "1.0" turning into "1.00" would fail even though the value
    // is equal.
    require(read.view.centerX == given.centerX && read.view.centerY == given.centerY &&
                read.view.zoom == given.zoom,
            "decimal numbers pass through digit for digit", text);
    require(read.view.fixedIterations <= maxIterationLimit,
            "the limit is one a request may ask for", text);
    const ColourStyle& style = read.view.style;
    // Two booleans compared: a gradient is named when the parser found colours, and left empty
    // when it did not.
    require(parsed.colours == !style.gradient.empty(), "Colors, and they alone, name a gradient",
            text);
    if (parsed.colours) {
        Gradient gradient;
        std::string why;
        // Loading may fail even though the location was accepted, but then the message has to
        // begin with the scratch file's path.
        require(loadGradient(style.gradient, gradient, why) || why.rfind(scratch.path, 0) == 0,
                "a bad Colors line is refused naming the file", why);
    }
    return 0;
}
