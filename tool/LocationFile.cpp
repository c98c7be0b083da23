// Reads a location file for --location: bounded in size, its numbers checked as the options' are.
#include "tool/LocationFile.h"

#include "fractal/platform/BoundedRead.h"
#include "fractal/precise/PreciseView.h"
#include "tool/DecimalOption.h"

namespace {

bool checkNumbers(const std::string& label, const Location& read, Location& location,
                  std::string& error) {
    if (!checkCoordinate(label + ": real", read.real, location.real, error) ||
        !checkCoordinate(label + ": imag", read.imag, location.imag, error) ||
        !checkZoom(label + ": zoom", read.zoom, location.zoom, error))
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

bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      LocationStyle& style, std::string& error) {
    std::string text, why;
    if (!readBounded(path, maxLocationFileBytes, text, why)) {
        error = label + ": cannot read " + path + ": " + why;
        return false;
    }
    if (text.size() > maxLocationFileBytes) {
        error = label + ": " + path + " is larger than " +
                std::to_string(maxLocationFileBytes >> 20) + " MiB, too large for a location";
        return false;
    }
    Location read;
    if (!parseLocation(text, read, style, why)) {
        error = label + ": " + path + ": " + why;
        return false;
    }
    return checkNumbers(label + ": " + path, read, location, error);
}
