// Command-line options of the renderer: GNU long options through getopt_long.
#include "tool/Options.h"

#include "tool/DecimalOption.h"
#include "tool/LocationFile.h"

#include "fractal/colouring/Colourings.h"
#include "fractal/colouring/GradientFiles.h"
#include "fractal/colouring/StyleText.h"

#include <getopt.h>
#include <filesystem>
#include <system_error>
#include <mpfr.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

enum OptionId {
    centerXOption = 256,
    centerYOption,
    viewWidthOption,
    zoomOption,
    juliaOption,
    locationOption,
    modeOption,
    paletteOption,
    widthOption,
    heightOption,
    iterationsOption,
    threadsOption,
    indexesOption,
    videoOption,
    framesOption,
    keyframesOption,
    keyframesOnlyOption,
    keyframeRangeOption,
    keyframesExrOption,
    secondsPerZoomOption,
    fpsOption,
    holdOption,
    crfOption,
    keyframeScaleOption,
    findMinibrotOption,
    locationOutOption,
    supersampleOption,
    pngDepthOption,
    exrChannelsOption,
    // The colour style's keys, in styleKeys() order.
    colouringOption,
    gradientOption,
    stretchOption,
    densityOption,
    offsetOption,
    lightOption,
    interiorOption,
};

const option longOptions[] = {
    {"center-x", required_argument, nullptr, centerXOption},
    {"center-y", required_argument, nullptr, centerYOption},
    {"view-width", required_argument, nullptr, viewWidthOption},
    {"zoom", required_argument, nullptr, zoomOption},
    {"julia", required_argument, nullptr, juliaOption},
    {"location", required_argument, nullptr, locationOption},
    {"mode", required_argument, nullptr, modeOption},
    {"palette", required_argument, nullptr, paletteOption},
    {"width", required_argument, nullptr, widthOption},
    {"height", required_argument, nullptr, heightOption},
    {"iterations", required_argument, nullptr, iterationsOption},
    {"threads", required_argument, nullptr, threadsOption},
    {"output", required_argument, nullptr, 'o'},
    {"indexes", required_argument, nullptr, indexesOption},
    {"video", required_argument, nullptr, videoOption},
    {"frames", required_argument, nullptr, framesOption},
    {"keyframes", required_argument, nullptr, keyframesOption},
    {"keyframes-only", no_argument, nullptr, keyframesOnlyOption},
    {"keyframe-range", required_argument, nullptr, keyframeRangeOption},
    {"keyframes-exr", no_argument, nullptr, keyframesExrOption},
    {"seconds-per-zoom", required_argument, nullptr, secondsPerZoomOption},
    {"fps", required_argument, nullptr, fpsOption},
    {"hold", required_argument, nullptr, holdOption},
    {"crf", required_argument, nullptr, crfOption},
    {"keyframe-scale", required_argument, nullptr, keyframeScaleOption},
    {"find-minibrot", no_argument, nullptr, findMinibrotOption},
    {"location-out", required_argument, nullptr, locationOutOption},
    {"supersample", required_argument, nullptr, supersampleOption},
    {"png-depth", required_argument, nullptr, pngDepthOption},
    {"exr-channels", required_argument, nullptr, exrChannelsOption},
    {"colouring", required_argument, nullptr, colouringOption},
    {"gradient", required_argument, nullptr, gradientOption},
    {"stretch", required_argument, nullptr, stretchOption},
    {"density", required_argument, nullptr, densityOption},
    {"offset", required_argument, nullptr, offsetOption},
    {"light", required_argument, nullptr, lightOption},
    {"interior", required_argument, nullptr, interiorOption},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// What the command line states itself, wherever it stands: a location file
// fills in only the rest.
struct Given {
    bool centerX = false, centerY = false, extent = false, iterations = false;
    bool mode = false, palette = false, julia = false;
    bool output = false, keyframeRange = false, locationOut = false;
    bool pngDepth = false, exrChannels = false;
    unsigned style = 0; // the style's fields given (StyleText.h)
    std::string location; // the last --location, if any
};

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

// "RE,IM", each part a finite number.
bool parseJulia(const char* text, PreciseView& view, std::string& error) {
    const std::string s(text);
    const size_t comma = s.find(',');
    if (comma == std::string::npos) {
        error = "--julia: " + quoted(text) + " is not RE,IM";
        return false;
    }
    if (!checkCoordinate("--julia", s.substr(0, comma), view.juliaX, error) ||
        !checkCoordinate("--julia", s.substr(comma + 1), view.juliaY, error))
        return false;
    view.juliaMode = true;
    return true;
}

// --view-width and --zoom are two ways to give one extent: the last given
// stands, and the other is cleared.
bool parseExtent(int id, const char* text, PreciseView& view, std::string& error) {
    std::string exact;
    if (id == zoomOption) {
        if (!checkZoom("--zoom", text, exact, error))
            return false;
        view.zoom = exact;
        view.viewWidth.clear();
        return true;
    }
    if (!checkWidth("--view-width", text, exact, error))
        return false;
    view.viewWidth = exact;
    view.zoom.clear();
    return true;
}

bool parseIterations(const char* text, PreciseView& view, std::string& error) {
    int limit = 0;
    if (!parseInRange("iterations", text, 1, static_cast<int>(maxIterationLimit), limit, error))
        return false;
    view.fixedIterations = limit;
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

// A number of seconds or frames: finite, above `low` (or at least it, when
// `lowAllowed`), and below a day's worth, which no video needs.
bool parseSeconds(const char* name, const char* text, double low, bool lowAllowed,
                  double& value, std::string& error) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(v)) {
        error = std::string("--") + name + ": " + quoted(text) + " is not a number";
        return false;
    }
    if (v < low || (v == low && !lowAllowed) || v > 86400.0) {
        error = std::string("--") + name + ": " + quoted(text) + " must be " +
                (lowAllowed ? "at least 0" : "above 0") + " and at most 86400";
        return false;
    }
    value = v;
    return true;
}

// The keyframes' size over the frame's: from 1 (as sharp as a still) to 4.
bool parseScale(const char* text, double& scale, std::string& error) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= 1.0 && v <= 4.0)) {
        error = "--keyframe-scale: " + quoted(text) + " is not a number from 1 to 4";
        return false;
    }
    scale = v;
    return true;
}

// "A-B", or "A" for one keyframe: keyframe numbers counted from the target.
bool parseKeyframeRange(const char* text, VideoRequest& video, std::string& error) {
    const std::string s(text);
    const size_t dash = s.find('-');
    const std::string first = s.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : s.substr(dash + 1);
    int a = 0, b = 0;
    std::string ignored;
    if (first.empty() || last.empty() ||
        !parseInRange("keyframe-range", first.c_str(), 0, 100000, a, ignored) ||
        !parseInRange("keyframe-range", last.c_str(), 0, 100000, b, ignored) || a > b) {
        error = "--keyframe-range: " + quoted(text) +
                " is not A-B, two keyframe numbers with A at most B";
        return false;
    }
    video.firstKeyframe = a;
    video.lastKeyframe = b;
    video.keyframesOnly = true;
    return true;
}

bool parseDepth(const char* text, int& depth, std::string& error) {
    const std::string s(text);
    if (s != "8" && s != "16") {
        error = "--png-depth: " + quoted(text) + " is not 8 or 16";
        return false;
    }
    depth = s == "8" ? 8 : 16;
    return true;
}

bool parseChannels(const char* text, ExrChannels& channels, std::string& error) {
    if (parseExrChannels(text, channels, error))
        return true;
    error = "--exr-channels: " + error;
    return false;
}

bool applyVideoOption(int id, const char* arg, VideoRequest& v, Given& given,
                      std::string& error) {
    v.optionGiven = true;
    switch (id) {
    case videoOption: return parsePath("video", arg, v.video, error);
    case framesOption: return parsePath("frames", arg, v.frames, error);
    case keyframesOption: return parsePath("keyframes", arg, v.keyframes, error);
    case keyframesOnlyOption: return v.keyframesOnly = true;
    case keyframesExrOption: return v.keyframesExr = true;
    case keyframeRangeOption: return given.keyframeRange = parseKeyframeRange(arg, v, error);
    case secondsPerZoomOption:
        return parseSeconds("seconds-per-zoom", arg, 0.0, false, v.secondsPerZoom, error);
    case fpsOption: return parseSeconds("fps", arg, 0.0, false, v.framesPerSecond, error);
    case holdOption: return parseSeconds("hold", arg, 0.0, true, v.holdSeconds, error);
    case crfOption: return parseInRange("crf", arg, 0, 51, v.crf, error);
    case keyframeScaleOption: return parseScale(arg, v.keyframeScale, error);
    default: return false;
    }
}

// A colour style option; a palette mode's name (--colouring=parity) is
// --mode by another name.
bool parseStyle(int id, const char* arg, PreciseView& v, Given& given, std::string& error) {
    const std::string& key = styleKeys()[static_cast<std::size_t>(id - colouringOption)];
    if (!applyStyleField(key, arg, v.style, error)) {
        // "'key' what" as the other options say it: "--key: 'value' what".
        error = "--" + key + ": " + quoted(arg) + error.substr(key.size() + 2);
        return false;
    }
    given.style |= styleFieldOf(key);
    if (id == colouringOption && !v.style.staged()) {
        v.colourMode = findColouring(arg)->paletteMode;
        given.mode = true;
    }
    return true;
}

bool applyViewOption(int id, const char* arg, PreciseView& v, Given& given, std::string& error) {
    switch (id) {
    case centerXOption: return given.centerX = checkCoordinate("--center-x", arg, v.centerX, error);
    case centerYOption: return given.centerY = checkCoordinate("--center-y", arg, v.centerY, error);
    case viewWidthOption:
    case zoomOption: return given.extent = parseExtent(id, arg, v, error);
    case juliaOption: return given.julia = parseJulia(arg, v, error);
    case locationOption: return parsePath("location", arg, given.location, error);
    case iterationsOption: return given.iterations = parseIterations(arg, v, error);
    case modeOption: return given.mode = parseInRange("mode", arg, 0, 7, v.colourMode, error);
    case paletteOption:
        return given.palette = parseInRange("palette", arg, 0, 2, v.paletteIndex, error);
    default:
        if (id >= colouringOption && id <= interiorOption)
            return parseStyle(id, arg, v, given, error);
        return false;
    }
}

bool applyOption(int id, const char* arg, RenderRequest& r, Given& given, std::string& error) {
    switch (id) {
    case widthOption: return parseInRange("width", arg, 1, maxImageSide, r.width, error);
    case heightOption: return parseInRange("height", arg, 1, maxImageSide, r.height, error);
    case threadsOption: return parseInRange("threads", arg, 1, maxThreads, r.threads, error);
    case 'o': return given.output = parsePath("output", arg, r.output, error);
    case indexesOption: return parsePath("indexes", arg, r.indexesPath, error);
    case findMinibrotOption: return r.findMinibrot = true;
    case locationOutOption:
        return given.locationOut = parsePath("location-out", arg, r.locationOut, error);
    case supersampleOption:
        return parseInRange("supersample", arg, 1, maxSupersample, r.supersample, error);
    case pngDepthOption: return given.pngDepth = parseDepth(arg, r.pngDepth, error);
    case exrChannelsOption:
        return given.exrChannels = parseChannels(arg, r.exrChannels, error);
    default:
        if (id >= videoOption && id <= keyframeScaleOption)
            return applyVideoOption(id, arg, r.video, given, error);
        return applyViewOption(id, arg, r.view, given, error);
    }
}

// How the file's view looked when it was saved, as far as it says.
void applyLocationLook(const Given& given, const Location& location,
                       const LocationStyle& style, PreciseView& view) {
    if (!given.mode && location.mode >= 0)
        view.colourMode = location.mode;
    if (!given.palette && location.palette >= 0)
        view.paletteIndex = location.palette;
    copyStyleFields(style.style, style.fields & ~given.style, view.style);
    // A mode given on the command line stands over the file's colouring.
    if (given.mode && (given.style & styleFieldOf("colouring")) == 0)
        view.style.colouring.clear();
    if (!given.julia && location.julia) {
        view.juliaMode = true;
        view.juliaX = location.juliaReal;
        view.juliaY = location.juliaImag;
    }
}

// The Mandelbrot set's start centre would leave a Julia set off to the
// left and cut off at the right; a Julia set lies within |z| <= 2,
// symmetric about 0, so there the start width shows it whole. A centre
// given in part, or by a location, stays as it is.
void centreJulia(const Given& given, PreciseView& view) {
    if (view.juliaMode && !given.centerX && !given.centerY && given.location.empty())
        view.centerX = view.centerY = "0";
}

bool applyLocation(const Given& given, PreciseView& view, std::string& error) {
    Location location;
    LocationStyle style;
    if (!readLocationFile("--location", given.location, location, style, error))
        return false;
    if (!given.centerX)
        view.centerX = location.real;
    if (!given.centerY)
        view.centerY = location.imag;
    if (!given.extent) {
        view.zoom = location.zoom;
        view.viewWidth = location.width;
    }
    if (!given.iterations && location.iterations > 0)
        view.fixedIterations = location.iterations;
    applyLocationLook(given, location, style, view);
    return true;
}

// Whether the view fits the numbers that draw it on the image's grid: a
// pixel no narrower than the least number MPFR holds (by its default
// exponent range), and above the switch a width that is a double.
bool checkReach(const RenderRequest& r, std::string& error) {
    const GridSize grid = r.grid();
    const PreciseScale scale = preciseScale(r.view, grid);
    if (scale.step.isZero()) {
        const double deepest = static_cast<double>(mpfr_get_emin() - 1) * std::log10(2.0);
        error = "the view is too deep: its pixels would be narrower than 1e" +
                std::to_string(static_cast<long long>(deepest)) + ", beyond the engine's numbers";
        return false;
    }
    if (!std::isfinite(scale.step.mantissa) ||
        (!needsDeepEngine(r.view, grid) && !std::isfinite(plainView(r.view, grid).viewWidth))) {
        error = "the view is too wide: its width is beyond the largest double";
        return false;
    }
    return true;
}

// The option as the user wrote it, for messages about it. A long option is
// the whole argument; a short one may share its argument with others.
std::string offendingOption(char** argv, int shortOption) {
    const char* last = argv[optind - 1];
    if (last[0] == '-' && last[1] == '-')
        return last;
    return std::string("-") + static_cast<char>(shortOption);
}

// The kinds of file the image may go to, and the options each takes.
// A device, a FIFO or a socket is written directly, whatever its name, as
// /dev/stdout is: a stream of PNG data.
bool namesAStream(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
           !std::filesystem::is_directory(status);
}

bool checkOutputKind(const RenderRequest& request, const Given& given, std::string& error) {
    OutputKind kind = outputKindOf(request.output);
    if (kind == OutputKind::unknown && namesAStream(request.output))
        kind = OutputKind::png;
    if (kind == OutputKind::unknown)
        error = "--output: " + quoted(request.output) +
                " is neither a .png nor an .exr file: give FILE.png, FILE.exr, or - for a PNG "
                "on standard output";
    else if (kind == OutputKind::exr && !exrSupported())
        error = "--output: " + quoted(request.output) +
                ": EXR files are not supported by this build";
    else if (given.exrChannels && kind != OutputKind::exr)
        error = request.output == standardOutputName
                    ? std::string("--exr-channels: an EXR needs a file to seek in, not standard "
                                  "output; give --output=FILE.exr")
                    : "--exr-channels is for an EXR output (--output=FILE.exr)";
    else if (given.pngDepth && kind != OutputKind::png)
        error = "--png-depth is for a PNG output, not " + quoted(request.output);
    else if (!request.indexesPath.empty() &&
             (request.supersample > 1 || request.pngDepth != 8 || kind != OutputKind::png))
        error = "--indexes goes with an 8-bit PNG of one sample a pixel; an EXR's N channel "
                "gives every pixel's count";
    return error.empty();
}

bool checkOutputs(const RenderRequest& request, std::string& error) {
    if (request.indexesPath == standardOutputName) {
        error = "--indexes: standard output is only for the image (--output=-)";
        return false;
    }
    if (!request.indexesPath.empty() && request.indexesPath == request.output) {
        error = "--indexes and --output name the same file";
        return false;
    }
    return true;
}

// A named colouring's gradient, loaded once here so that a bad file stops
// the run before any output; it has no palette indexes to dump.
bool checkStyle(const RenderRequest& request, std::string& error) {
    const ColourStyle& style = request.view.style;
    if (!style.staged())
        return true;
    if (!request.indexesPath.empty()) {
        error = "--indexes: palette indexes belong to the modes 0 to 7, not to --colouring=" +
                style.colouring;
        return false;
    }
    Gradient gradient;
    return style.gradient.empty() || loadGradient(style.gradient, gradient, error);
}

// How the video options fit together and with the rest; the files they
// name are looked at before the video starts.
bool checkVideo(const RenderRequest& r, const Given& given, std::string& error) {
    const VideoRequest& v = r.video;
    if (!v.wanted()) {
        if (v.optionGiven)
            error = "--keyframes, --seconds-per-zoom, --fps, --hold, --crf and --keyframe-scale "
                    "are for a video: "
                    "give --video=FILE.mp4, --frames=DIR or --keyframes-only";
        return !v.optionGiven;
    }
    if (!v.video.empty() && !v.frames.empty())
        error = "--video and --frames: give one of them";
    else if (v.keyframesOnly && v.keyframes.empty())
        error = std::string(given.keyframeRange ? "--keyframe-range" : "--keyframes-only") +
                " needs --keyframes=DIR, the folder that keeps them";
    else if (given.output)
        error = "--output is for a still image; a video goes to --video=FILE.mp4";
    else if (!r.indexesPath.empty())
        error = "--indexes is for a still image, not a video";
    else if (v.keyframesExr && v.keyframes.empty())
        error = "--keyframes-exr needs --keyframes=DIR, the folder that keeps the keyframes and "
                "their EXR files";
    else if (given.pngDepth || (given.exrChannels && !v.keyframesExr))
        error = "--png-depth and --exr-channels are for a still image; a video's frames and "
                "keyframes are 8-bit PNG, with --keyframes-exr an EXR of each keyframe beside";
    else if (!v.video.empty() && (r.width % 2 != 0 || r.height % 2 != 0))
        error = "--video: H.264 needs an even width and height; try --width=" +
                std::to_string(r.width + r.width % 2) + " --height=" +
                std::to_string(r.height + r.height % 2);
    return error.empty();
}

// A search writes a location instead of a picture, so the picture's
// outputs have no place in it; and its view may come from a file, so this
// is checked once the file is read.
bool checkMinibrotSearch(const RenderRequest& r, const Given& given, std::string& error) {
    if (!r.findMinibrot) {
        if (given.locationOut)
            error = "--location-out is for --find-minibrot";
        return !given.locationOut;
    }
    if (r.view.juliaMode)
        error = "--find-minibrot: minibrots belong to the Mandelbrot set, not to a Julia set";
    else if (given.output || !r.indexesPath.empty() || r.video.optionGiven)
        error = "--find-minibrot writes a location, not a picture: give --location-out=FILE "
                "instead of --output, --indexes or a video";
    return error.empty();
}

ParseOutcome parseArguments(int argc, char** argv, RenderRequest& request, std::string& error) {
    opterr = 0; // our own one-line messages instead of getopt's
    // 0, not 1: glibc then also forgets where it stood inside a previous
    // argv's group of short options, so the parser can be run again.
    optind = 0;
    Given given;
    int id;
    while ((id = getopt_long(argc, argv, ":ho:", longOptions, nullptr)) != -1) {
        if (id == 'h')
            return ParseOutcome::help;
        if (id == '?') {
            error = "unknown option " + quoted(offendingOption(argv, optopt));
            return ParseOutcome::error;
        }
        if (id == ':') {
            error = "option " + quoted(offendingOption(argv, optopt)) + " needs a value";
            return ParseOutcome::error;
        }
        if (!applyOption(id, optarg, request, given, error))
            return ParseOutcome::error;
    }
    if (optind < argc) {
        error = "unexpected argument " + quoted(argv[optind]);
        return ParseOutcome::error;
    }
    if (!checkOutputs(request, error) || !checkVideo(request, given, error) ||
        (!request.video.wanted() && !request.findMinibrot &&
         !checkOutputKind(request, given, error)) ||
        (!given.location.empty() && !applyLocation(given, request.view, error)))
        return ParseOutcome::error;
    centreJulia(given, request.view);
    if (!checkStyle(request, error) || !checkMinibrotSearch(request, given, error) ||
        !checkReach(request, error))
        return ParseOutcome::error;
    return ParseOutcome::render;
}

// Whatever a file or an argument held, the message stays one short line.
std::string oneLine(const std::string& message) {
    constexpr std::size_t longest = 300;
    std::string s = message.size() > longest ? message.substr(0, longest) + "..." : message;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return s;
}

} // namespace

ParseOutcome parseOptions(int argc, char** argv, RenderRequest& request, std::string& error) {
    const ParseOutcome outcome = parseArguments(argc, argv, request, error);
    if (outcome == ParseOutcome::error)
        error = oneLine(error);
    return outcome;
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
      --zoom=Z           instead of a width: the image's height spans 4/Z
                         of the plane; of --zoom and --view-width the last
                         one given stands
      --julia=RE,IM      the Julia set of the constant RE + IM i instead of
                         the Mandelbrot set; without a centre given, centred
                         at 0
      --location=FILE    the view from a location file, or from the View
                         text of a PNG or EXR this wrote: lines "real = X",
                         "imag = Y", "zoom = Z", and optionally
                         "iterations = N", "mode = N", "palette = N" and
                         "julia = RE,IM"; # starts a comment. The view
                         options here, given anywhere, override its values.
                         A .kfr file (known by its "Key: value" lines) gives
                         Re, Im, Zoom and Iterations, and in a file named
                         .kfr its Colors as a smooth colouring's gradient
      --mode=N           colouring mode 0 to 7 (default 5)
      --palette=N        0 grey ramp, 1 HSV wave, 2 RGB wave (default 1)
      --iterations=N     iteration limit 1 to 1000000000 (default: the
                         viewer's, from the view width, so the same view
                         looks the same; deeper than the viewer goes, 160
                         per decade of zoom)

Colour beyond the modes (the default is mode 5):
      --colouring=NAME   smooth (the continuous count through a gradient),
                         distance (the same, darkened on the boundary by
                         the distance estimate), relief (lit as a relief),
                         outline (the boundary alone) or phase (the final
                         angle); a mode's name (flat, parity, count-cycle,
                         smoothed-count, limit-share, odd-even-4,
                         odd-even-32, distance-estimate) is that mode
      --gradient=G       a built-in gradient (classic, the default, ember,
                         ocean, pastel, silver, aurora) or a file: .ggr,
                         .gpl, .kfr (its Colors), or a stop a line,
                         "POSITION #rrggbb" or "POSITION R G B"
      --stretch=S        log (default) or linear: the gradient position is
                         ln(count) or count, times the density, plus the
                         offset
      --density=D        gradient cycles per unit, or auto (default): the
                         picture's middle 90% of counts over 1.5 cycles, less
                         where neighbouring pixels would jump
      --offset=O         in gradient cycles (default 0)
      --light=A,E        the relief's light: angle counter-clockwise from
                         the right and elevation, in degrees (default 135,45)
      --interior=#RRGGBB the colour of the points that do not escape
                         (default #000000)
A location file may give the same keys ("colouring = relief").

The numbers are exact decimals of up to 100000 characters (X, Y, W, Z,
RE and IM), so a view may lie far below what doubles tell apart, down to
widths like 1e-100000 and beyond; such a view, or a limit above 4096, is
drawn by the deep engine, against a reference orbit computed with MPFR.

Output:
      --width=PX         image width in pixels, 1 to 1000000 (default 1024)
      --height=PX        image height in pixels, 1 to 1000000 (default 1024)
  -o, --output=FILE      the image (default fractal.png): FILE.png, FILE.exr,
                         or - for a PNG on standard output (its Title reads
                         fractal.png); no other kind. It appears only once
                         complete. A symbolic link is written through, a
                         device or FIFO is written directly
      --supersample=N    N x N samples a pixel, 1 to 16 (default 1), on a
                         regular grid, averaged in linear light: an
                         antialiased image at about N x N times the time.
                         Lines of the distance estimate keep their width
      --png-depth=D      8 (default) or 16 bits a channel; at 16 the
                         colourings' gradients and the averaged samples
                         keep their full precision
      --exr-channels=L   the channels of an EXR output, of R,G,B (half
                         floats, linear light), N (the count, 4294967295
                         inside), NF (the continuous count is N + NF),
                         DEX,DEY (the distance estimate in pixels, pointing
                         away from the set), T (the phase in turns);
                         default all. A pixel's N to T are its middle
                         sample's; its View attribute reads back with
                         --location=FILE.exr
      --indexes=FILE     also write the palette index of every pixel: rows
                         top to bottom, each pixel an unsigned 16-bit
                         little-endian value (0 to 1023 the palette, 1024
                         black, 1025 the second colour), no header; never
                         to standard output
      --threads=N        worker threads, 1 to 256 (default: one per core)
  -h, --help             show this help and exit

Zoom video (the view above is where the dive ends):
      --video=FILE.mp4   a video from the whole set down to the view: H.264
                         in MP4, yuv420p, encoded by ffmpeg, which must be
                         on PATH; it appears only once complete. --width and
                         --height give the frame size, even numbers
      --frames=DIR       numbered PNG frames in DIR instead of a video, for
                         an encoder of your own (DIR is made if missing)
      --seconds-per-zoom=S  seconds per factor of 2 in width (default 1)
      --fps=N            frames per second (default 60)
      --hold=S           the last frame stays S seconds longer (default 0)
      --crf=N            x264 quality, 0 best to 51 smallest (default 18)
      --keyframe-scale=S keyframes S times the frame's size, 1 to 4
                         (default 2): higher is smoother, lower quicker
      --keyframes=DIR    keep the keyframes in DIR: keyframe K is the view
                         2^K times as wide, as keyframe_K.png with its View
                         text; a later run reuses those of the same view,
                         size and limit. Without it they go to a folder
                         beside the output, removed once it is complete,
                         and a run stopped part way reuses them there too
      --keyframes-only   render the keyframes into --keyframes and stop
      --keyframes-exr    also write each keyframe as keyframe_K.exr beside its
                         PNG, with the channels of --exr-channels (default
                         all), for colouring outside; needs --keyframes
      --keyframe-range=A-B  render keyframes A to B only (counted from the
                         view, 0), into --keyframes, and stop

Minibrot search (instead of a picture):
      --find-minibrot    find the minibrot nearest the view's centre that
                         lies within the view and is at least twice as deep,
                         and write its location: its nucleus, a zoom whose
                         frame holds it whole, an iteration limit that shows
                         it, and the mode and palette. The view's aspect is
                         the image's (--width, --height). Mandelbrot set only
      --location-out=FILE  the location file (default: standard output); it
                         appears only once complete

The PNG carries a "View" text entry with the options that make it again.
Exit status: 0 on success, 1 when rendering or writing failed or no
minibrot lies within the view, 2 for bad options.
)";
}

namespace {

bool isViewOptionId(int id) {
    return id == centerXOption || id == centerYOption || id == viewWidthOption ||
           id == zoomOption || id == juliaOption || id == locationOption || id == modeOption ||
           id == paletteOption || id == iterationsOption ||
           (id >= colouringOption && id <= interiorOption);
}

} // namespace

bool ViewOptions::isViewOption(const std::string& name) {
    for (const option* o = longOptions; o->name; ++o)
        if (name == o->name)
            return isViewOptionId(o->val);
    return false;
}

bool ViewOptions::apply(const std::string& name, const char* value, bool& known,
                        std::string& error) {
    known = false;
    for (const option* o = longOptions; o->name; ++o) {
        if (name != o->name)
            continue;
        known = isViewOptionId(o->val);
        if (!known)
            return true;
        Given g;
        g.location = location;
        if (!applyViewOption(o->val, value, options, g, error)) {
            error = oneLine(error);
            return false;
        }
        centerX = centerX || g.centerX;
        centerY = centerY || g.centerY;
        extent = extent || g.extent;
        iterations = iterations || g.iterations;
        mode = mode || g.mode;
        palette = palette || g.palette;
        julia = julia || g.julia;
        style |= g.style;
        location = g.location;
        given = true;
        return true;
    }
    return true;
}

bool ViewOptions::view(PreciseView& out, std::string& error) const {
    out = options;
    Given g;
    g.centerX = centerX;
    g.centerY = centerY;
    g.extent = extent;
    g.iterations = iterations;
    g.mode = mode;
    g.palette = palette;
    g.julia = julia;
    g.style = style;
    g.location = location;
    centreJulia(g, out);
    if (location.empty())
        return true;
    if (!applyLocation(g, out, error)) {
        error = oneLine(error);
        return false;
    }
    return true;
}

