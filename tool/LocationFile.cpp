// Reads a location file for --location: bounded in size, its numbers checked as the options' are.
#include "tool/LocationFile.h"

#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/StyleText.h"
#include "fractal/platform/BoundedRead.h"
#include "fractal/precise/KfrLocation.h"
#include "fractal/precise/PreciseView.h"
#include "snapshot/ExrFile.h"
#include "snapshot/PngReader.h"
#include "tool/DecimalOption.h"
#include "tool/ViewText.h"

namespace {

bool checkNumbers(const std::string& label, const Location& read, Location& location,
                  std::string& error) {
    const PreciseView& from = read.view;
    Location checked = read;
    PreciseView& to = checked.view;
    if (!checkCoordinate(label + ": real", from.centerX, to.centerX, error) ||
        !checkCoordinate(label + ": imag", from.centerY, to.centerY, error))
        return false;
    to.zoom.clear();
    to.viewWidth.clear();
    if (from.viewWidth.empty()
            ? !checkZoom(label + ": zoom", from.zoom, to.zoom, error)
            : !checkWidth(label + ": width", from.viewWidth, to.viewWidth, error))
        return false;
    if (from.fixedIterations > maxIterationLimit) {
        error = label + ": iterations " + std::to_string(from.fixedIterations) +
                " is out of range 1 to " + std::to_string(maxIterationLimit);
        return false;
    }
    if (read.given.juliaMode &&
        !(checkCoordinate(label + ": julia", from.juliaX, to.juliaX, error) &&
          checkCoordinate(label + ": julia", from.juliaY, to.juliaY, error)))
        return false;
    location = checked;
    return true;
}

bool startsWith(const std::string& text, const char* prefix, std::size_t length) {
    return text.size() >= length && text.compare(0, length, prefix, length) == 0;
}

// A picture this program wrote: its View text, from a PNG's text entry or
// an EXR's attribute.
bool readPictureView(const std::string& path, bool png, std::string& view, std::string& error) {
    if (!png)
        return readExrViewText(path, view, error);
    PngTexts texts;
    if (!readPngTexts(path, texts, error))
        return false;
    const std::string* text = findPngText(texts, "View");
    if (!text) {
        error = path + " has no View text";
        return false;
    }
    view = *text;
    return true;
}

bool readPictureLocation(const std::string& label, const std::string& path, bool png,
                         Location& location, std::string& error) {
    std::string view, why;
    if (!readPictureView(path, png, view, why)) {
        error = label + ": " + why;
        return false;
    }
    Location read;
    if (!parseViewText(view, read, why)) {
        error = label + ": " + path + ": " + why;
        return false;
    }
    return checkNumbers(label + ": " + path, read, location, error);
}

// A .kfr by its content, or by its name whatever it holds, so that an
// empty or damaged one is refused in the format's own words.
bool isKfrFile(const std::string& path, const std::string& text) {
    return &gradientFormatOf(path) == &kfrColoursFormat || looksLikeKfr(text);
}

// Its Colors become the gradient of a smooth colouring: the gradient
// reader takes them from the same file, so the View text of what is drawn
// names the file, as it would a .gpl. That reader knows a .kfr by its name
// alone, so a file named otherwise keeps the palette modes.
bool readKfr(const std::string& text, const std::string& path, Location& location,
             std::string& error) {
    KfrLocation kfr;
    if (!parseKfrLocation(text, kfr, error))
        return false;
    location = kfr.location;
    if (kfr.colours && &gradientFormatOf(path) == &kfrColoursFormat) {
        location.view.style.colouring = "smooth";
        location.view.style.gradient = path;
        location.given.style = styleFieldOf("colouring") | styleFieldOf("gradient");
    }
    return true;
}

} // namespace

bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      std::string& error) {
    std::string text, why;
    if (!readBounded(path, maxLocationFileBytes, text, why)) {
        error = label + ": cannot read " + path + ": " + why;
        return false;
    }
    constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
    const bool png = startsWith(text, pngSignature, 8);
    if (png || beginsAsExr(text))
        return readPictureLocation(label, path, png, location, error);
    if (text.size() > maxLocationFileBytes) {
        error = label + ": " + path + " is larger than " +
                std::to_string(maxLocationFileBytes >> 20) + " MiB, too large for a location";
        return false;
    }
    Location read;
    const bool kfr = isKfrFile(path, text);
    if (!(kfr ? readKfr(text, path, read, why) : parseLocation(text, read, why))) {
        error = label + ": " + path + ": " + why;
        return false;
    }
    return checkNumbers(label + ": " + path, read, location, error);
}
