// Command-line options of the renderer: GNU long options through getopt_long.
#include "tool/Options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

enum OptionId {
    centerXOption = 256,
    centerYOption,
    viewWidthOption,
    juliaOption,
    modeOption,
    paletteOption,
    widthOption,
    heightOption,
    iterationsOption,
    threadsOption,
    indexesOption,
};

const option longOptions[] = {
    {"center-x", required_argument, nullptr, centerXOption},
    {"center-y", required_argument, nullptr, centerYOption},
    {"view-width", required_argument, nullptr, viewWidthOption},
    {"julia", required_argument, nullptr, juliaOption},
    {"mode", required_argument, nullptr, modeOption},
    {"palette", required_argument, nullptr, paletteOption},
    {"width", required_argument, nullptr, widthOption},
    {"height", required_argument, nullptr, heightOption},
    {"iterations", required_argument, nullptr, iterationsOption},
    {"threads", required_argument, nullptr, threadsOption},
    {"output", required_argument, nullptr, 'o'},
    {"indexes", required_argument, nullptr, indexesOption},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

std::string quoted(const char* text) { return std::string("'") + text + "'"; }

// The whole text must be a finite number: "1.5x", "" and "nan" are refused.
bool parseFinite(const char* name, const char* text, double& value, std::string& error) {
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0') {
        error = std::string("--") + name + ": " + quoted(text) + " is not a number";
        return false;
    }
    // Overflow gives an infinity; underflow toward 0 is a fine value.
    if (!std::isfinite(v)) {
        error = std::string("--") + name + ": " + quoted(text) + " is not a finite number";
        return false;
    }
    value = v;
    return true;
}

bool parseInRange(const char* name, const char* text, int low, int high, int& value,
                  std::string& error) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') {
        error = std::string("--") + name + ": " + quoted(text) + " is not a whole number";
        return false;
    }
    if (errno == ERANGE || v < low || v > high) {
        error = std::string("--") + name + ": " + quoted(text) + " is out of range " +
                std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool parsePositive(const char* name, const char* text, double& value, std::string& error) {
    if (!parseFinite(name, text, value, error))
        return false;
    if (value > 0.0)
        return true;
    error = std::string("--") + name + ": must be greater than 0, not " + quoted(text);
    return false;
}

// "RE,IM", each part a finite number.
bool parseJulia(const char* text, RenderRequest& request, std::string& error) {
    const std::string s(text);
    const size_t comma = s.find(',');
    if (comma == std::string::npos) {
        error = "--julia: " + quoted(text) + " is not RE,IM";
        return false;
    }
    const std::string re = s.substr(0, comma);
    const std::string im = s.substr(comma + 1);
    if (!parseFinite("julia", re.c_str(), request.view.juliaX, error) ||
        !parseFinite("julia", im.c_str(), request.view.juliaY, error))
        return false;
    request.view.juliaMode = true;
    return true;
}

bool parsePath(const char* name, const char* text, std::string& path, std::string& error) {
    if (*text == '\0') {
        error = std::string("--") + name + ": the file name is empty";
        return false;
    }
    path = text;
    return true;
}

bool applyOption(int id, const char* arg, RenderRequest& r, std::string& error) {
    switch (id) {
    case centerXOption: return parseFinite("center-x", arg, r.view.centerX, error);
    case centerYOption: return parseFinite("center-y", arg, r.view.centerY, error);
    case viewWidthOption: return parsePositive("view-width", arg, r.view.viewWidth, error);
    case juliaOption: return parseJulia(arg, r, error);
    case modeOption: return parseInRange("mode", arg, 0, 7, r.view.colourMode, error);
    case paletteOption: return parseInRange("palette", arg, 0, 2, r.view.paletteIndex, error);
    case widthOption: return parseInRange("width", arg, 1, maxImageSide, r.width, error);
    case heightOption: return parseInRange("height", arg, 1, maxImageSide, r.height, error);
    case iterationsOption: return parseInRange("iterations", arg, 1, 4096, r.view.fixedIterations, error);
    case threadsOption: return parseInRange("threads", arg, 1, maxThreads, r.threads, error);
    case 'o': return parsePath("output", arg, r.output, error);
    case indexesOption: return parsePath("indexes", arg, r.indexesPath, error);
    default: return false;
    }
}

// The option as the user wrote it, for messages about it. A long option is
// the whole argument; a short one may share its argument with others.
std::string offendingOption(char** argv, int shortOption) {
    const char* last = argv[optind - 1];
    if (last[0] == '-' && last[1] == '-')
        return last;
    return std::string("-") + static_cast<char>(shortOption);
}

} // namespace

ParseOutcome parseOptions(int argc, char** argv, RenderRequest& request, std::string& error) {
    opterr = 0; // our own one-line messages instead of getopt's
    optind = 1;
    int id;
    while ((id = getopt_long(argc, argv, ":ho:", longOptions, nullptr)) != -1) {
        if (id == 'h')
            return ParseOutcome::help;
        if (id == '?') {
            error = "unknown option " + quoted(offendingOption(argv, optopt).c_str());
            return ParseOutcome::error;
        }
        if (id == ':') {
            error = "option " + quoted(offendingOption(argv, optopt).c_str()) +
                    " needs a value";
            return ParseOutcome::error;
        }
        if (!applyOption(id, optarg, request, error))
            return ParseOutcome::error;
    }
    if (optind < argc) {
        error = "unexpected argument " + quoted(argv[optind]);
        return ParseOutcome::error;
    }
    if (request.indexesPath == standardOutputName) {
        error = "--indexes: standard output is only for the image (--output=-)";
        return ParseOutcome::error;
    }
    if (!request.indexesPath.empty() && request.indexesPath == request.output) {
        error = "--indexes and --output name the same file";
        return ParseOutcome::error;
    }
    return ParseOutcome::render;
}

const char* usageText() {
    return R"(Usage: fractal-render [OPTION]...
Renders one view of the Mandelbrot set or of a Julia set to a PNG file,
with the same evaluator, colouring modes and palettes as the viewer.

View (the viewer's start view by default):
      --center-x=X       real part of the view's centre (default -0.5)
      --center-y=Y       imaginary part of the centre (default 0.000001);
                         the imaginary part grows downward in the image
      --view-width=W     width of the view in the plane (default 4); its
                         height follows the image's aspect
      --julia=RE,IM      the Julia set of the constant RE + IM i instead of
                         the Mandelbrot set
      --mode=N           colouring mode 0 to 7 (default 5)
      --palette=N        0 grey ramp, 1 HSV wave, 2 RGB wave (default 1)
      --iterations=N     iteration limit 1 to 4096 (default: the viewer's,
                         from the view width, so the same view looks the same)

Output:
      --width=PX         image width in pixels, 1 to 1000000 (default 1024)
      --height=PX        image height in pixels, 1 to 1000000 (default 1024)
  -o, --output=FILE      the PNG file (default fractal.png); it appears only
                         once complete. A symbolic link is written through,
                         a device or FIFO is written directly; with -, the
                         PNG goes to standard output and its Title reads
                         fractal.png
      --indexes=FILE     also write the palette index of every pixel: rows
                         top to bottom, each pixel an unsigned 16-bit
                         little-endian value (0 to 1023 the palette, 1024
                         black, 1025 the second colour), no header; never
                         to standard output
      --threads=N        worker threads, 1 to 256 (default: one per core)
  -h, --help             show this help and exit

The PNG carries a "View" text entry with the options that make it again.
Exit status: 0 on success, 1 when rendering or writing failed, 2 for bad
options.
)";
}
