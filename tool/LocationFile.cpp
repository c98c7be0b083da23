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
    if (!checkCoordinate(label + ": real", read.real, location.real, error) ||
        !checkCoordinate(label + ": imag", read.imag, location.imag, error))
        return false;
    location.zoom.clear();
    location.width.clear();
    if (read.width.empty() ? !checkZoom(label + ": zoom", read.zoom, location.zoom, error)
                           : !checkWidth(label + ": width", read.width, location.width, error))
        return false;
    if (read.iterations > maxIterationLimit) {
        error = label + ": iterations " + std::to_string(read.iterations) +
                " is out of range 1 to " + std::to_string(maxIterationLimit);
        return false;
    }
    location.iterations = read.iterations;
    location.mode = read.mode;
    location.palette = read.palette;
    location.julia = read.julia;
    return !read.julia ||
           (checkCoordinate(label + ": julia", read.juliaReal, location.juliaReal, error) &&
            checkCoordinate(label + ": julia", read.juliaImag, location.juliaImag, error));
}

} // namespace

bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      std::string& error) {
    LocationStyle dropped;
    return readLocationFile(label, path, location, dropped, error);
}

namespace {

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
                         Location& location, LocationStyle& style, std::string& error) {
    std::string view, why;
    if (!readPictureView(path, png, view, why)) {
        error = label + ": " + why;
        return false;
    }
    Location read;
    if (!parseViewText(view, read, style, why)) {
        error = label + ": " + path + ": " + why;
        return false;
    }
    return checkNumbers(label + ": " + path, read, location, error);
}

// A .kfr by its content, or by its name whatever it holds, so that an
// empty or damaged one is refused in the format's own words.
bool isKfrFile(const std::string& path, const std::string& text) {
    return gradientFormatOf(path) == GradientFormat::kfrColours || looksLikeKfr(text);
}

// Its Colors become the gradient of a smooth colouring: the gradient
// reader takes them from the same file, so the View text of what is drawn
// names the file, as it would a .gpl. That reader knows a .kfr by its name
// alone, so a file named otherwise keeps the palette modes.
bool readKfr(const std::string& text, const std::string& path, Location& location,
             LocationStyle& style, std::string& error) {
    KfrLocation kfr;
    if (!parseKfrLocation(text, kfr, error))
        return false;
    location = kfr.location;
    style = LocationStyle();
    if (kfr.colours && gradientFormatOf(path) == GradientFormat::kfrColours) {
        style.style.colouring = "smooth";
        style.style.gradient = path;
        style.fields = styleFieldOf("colouring") | styleFieldOf("gradient");
    }
    return true;
}

} // namespace

bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      LocationStyle& style, std::string& error) {
    std::string text, why;
    if (!readBounded(path, maxLocationFileBytes, text, why)) {
        error = label + ": cannot read " + path + ": " + why;
        return false;
    }
    constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";
    const bool png = startsWith(text, pngSignature, 8);
    if (png || beginsAsExr(text))
        return readPictureLocation(label, path, png, location, style, error);
    if (text.size() > maxLocationFileBytes) {
        error = label + ": " + path + " is larger than " +
                std::to_string(maxLocationFileBytes >> 20) + " MiB, too large for a location";
        return false;
    }
    Location read;
    const bool kfr = isKfrFile(path, text);
    if (!(kfr ? readKfr(text, path, read, style, why) : parseLocation(text, read, style, why))) {
        error = label + ": " + path + ": " + why;
        return false;
    }
    return checkNumbers(label + ": " + path, read, location, error);
}
