// Command-line options of the renderer: GNU long options through getopt_long, from the option table; the checks of what they give together.
#include "tool/Options.h"

#include "tool/DecimalOption.h"
#include "tool/LocationFile.h"
#include "tool/OptionTable.h"
#include "tool/OutputFormats.h"

#include "fractal/colouring/GradientFiles.h"

#include <getopt.h>
#include <filesystem>
#include <system_error>
#include <mpfr.h>

#include <cmath>
#include <vector>

namespace {

// The Mandelbrot set's start centre would leave a Julia set off to the
// left and cut off at the right; a Julia set lies within |z| <= 2,
// symmetric about 0, so there the start width shows it whole. A centre
// given in part, or by a location, stays as it is.
void centreJulia(const ViewGiven& given, PreciseView& view) {
    if (view.juliaMode && !given.centerX && !given.centerY && given.location.empty())
        view.centerX = view.centerY = "0";
}

bool applyLocation(const ViewGiven& given, PreciseView& view, std::string& error) {
    Location location;
    if (!readLocationFile("--location", given.location, location, error))
        return false;
    layLocation(location, given, view);
    return true;
}

// Whether the view fits the numbers that draw it on the image's grid: a
// pixel no narrower than the least number MPFR holds (by its default
// exponent range), and above the switch a width that is a double.
bool checkReach(const RenderRequest& r, std::string& error) {
    const GridSize grid = r.grid();
    const PreciseScale scale = preciseScale(r.view, grid);
    // A step too small for MPFR's exponent range comes out as zero, and then no two pixels would
    // differ.
    if (scale.step.isZero()) {
        // MPFR's mantissas start at one half, so its least positive number is 2^(emin - 1); times
        // log10(2) that is a power of ten. An emin of -999 would give -301.03, shown as 1e-301.
        const double deepest = static_cast<double>(mpfr_get_emin() - 1) * std::log10(2.0);
        error = "the view is too deep: its pixels would be narrower than 1e" +
                std::to_string(static_cast<long long>(deepest)) + ", beyond the engine's numbers";
        return false;
    }
    // The plain view is worked out only when the deep engine is not needed, as only then must the
    // width fit a double.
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
    // For a long option optopt holds no character: it is 0 when the name is unknown, or the
    // option's id, such as 264 for --width, when its value is missing. The text therefore comes
    // from argv, where getopt_long has just moved past it.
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

// Why an option is refused for the output's format, naming the format
// that takes it.
std::string exrChannelsRefusal(const RenderRequest& request) {
    const OutputFormat& taker = formatTaking(&OutputFormat::takesExrChannels);
    const std::string give = "--output=" + fileNamedFor(taker);
    if (request.output == standardOutputName && !taker.streams)
        return "--exr-channels: " + aKindOf(taker) +
               " needs a file to seek in, not standard output; give " + give;
    return "--exr-channels is for " + aKindOf(taker) + " output (" + give + ")";
}

std::string indexesRefusal() {
    return std::string("--indexes goes with an 8-bit ") +
           formatTaking(&OutputFormat::takesIndexes).name + " of one sample a pixel; " +
           aKindOf(formatTaking(&OutputFormat::takesExrChannels)) +
           "'s N channel gives every pixel's count";
}

bool checkOutputFormat(const RenderRequest& request, const Given& given, std::string& error) {
    const OutputFormat* format = outputFormatOf(request.output);
    if (!format && namesAStream(request.output))
        format = &streamingFormat();
    if (!format)
        error = "--output: " + quoted(request.output) + " is " + neitherFormat() + " file: give " +
                everyFormatsFile() + ", or - for " + aKindOf(streamingFormat()) +
                " on standard output";
    else if (!format->supported())
        error = "--output: " + quoted(request.output) + ": " + format->name +
                " files are not supported by this build";
    else if (given.exrChannels && !format->takesExrChannels)
        error = exrChannelsRefusal(request);
    else if (given.pngDepth && !format->takesPngDepth)
        error = "--png-depth is for " + aKindOf(formatTaking(&OutputFormat::takesPngDepth)) +
                " output, not " + quoted(request.output);
    else if (!request.indexesPath.empty() &&
             (request.supersample > 1 || request.pngDepth != 8 || !format->takesIndexes))
        error = indexesRefusal();
    return error.empty();
}

bool checkOutputs(const RenderRequest& request, std::string& error) {
    // Tested before the names are compared, so that "-" for both outputs gets the message about
    // standard output.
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
                std::to_string(r.width + r.width % 2) +
                " --height=" + std::to_string(r.height + r.height % 2);
    return error.empty();
}

// A search writes a location instead of a picture, so the picture's
// outputs have no place in it; and its view may come from a file, so this
// is checked once the file is read.
bool checkMinibrotSearch(const RenderRequest& r, const Given& given, std::string& error) {
    // Without a search only --location-out can be out of place, so the flag alone decides the
    // result.
    if (!r.findMinibrot) {
        if (given.locationOut)
            error = "--location-out is for --find-minibrot";
        return !given.locationOut;
    }
    // juliaMode may come from --julia or from the location file, and either one rules the search
    // out.
    if (r.view.juliaMode)
        error = "--find-minibrot: minibrots belong to the Mandelbrot set, not to a Julia set";
    else if (given.output || !r.indexesPath.empty() || r.video.optionGiven)
        error = "--find-minibrot writes a location, not a picture: give --location-out=FILE "
                "instead of --output, --indexes or a video";
    return error.empty();
}

// getopt_long's view of the table: a long option's value is its row's
// place past any character, a short one's its letter, which getopt
// returns for both of its forms.
constexpr int firstRowValue = 256;

struct GetoptTable {
    std::vector<option> longOptions;
    std::string shortOptions = ":"; // ':': a missing value is told from an unknown option
};

GetoptTable getoptTable() {
    GetoptTable t;
    const std::vector<OptionRow>& rows = optionTable();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OptionRow& row = rows[i];
        const int value = row.letter ? row.letter : firstRowValue + static_cast<int>(i);
        t.longOptions.push_back(
            {row.name, row.takesValue() ? required_argument : no_argument, nullptr, value});
        if (row.letter)
            t.shortOptions += std::string(1, row.letter) + (row.takesValue() ? ":" : "");
    }
    t.longOptions.push_back({nullptr, 0, nullptr, 0});
    return t;
}

const OptionRow& rowOf(int value) {
    const std::vector<OptionRow>& rows = optionTable();
    if (value >= firstRowValue)
        return rows[static_cast<std::size_t>(value - firstRowValue)];
    for (const OptionRow& row : rows)
        if (row.letter == value)
            return row;
    return rows.front(); // getopt returns no other letter
}

ParseOutcome parseArguments(int argc, char** argv, RenderRequest& request, std::string& error) {
    static const GetoptTable table = getoptTable();
    opterr = 0; // our own one-line messages instead of getopt's
    // 0, not 1: glibc then also forgets where it stood inside a previous
    // argv's group of short options, so the parser can be run again.
    optind = 0;
    Given given;
    int id;
    while ((id = getopt_long(argc, argv, table.shortOptions.c_str(), table.longOptions.data(),
                             nullptr)) != -1) {
        if (id == '?') {
            error = "unknown option " + quoted(offendingOption(argv, optopt));
            return ParseOutcome::error;
        }
        if (id == ':') {
            error = "option " + quoted(offendingOption(argv, optopt)) + " needs a value";
            return ParseOutcome::error;
        }
        const OptionRow& row = rowOf(id);
        if (!row.apply({std::string("--") + row.name, optarg}, request, given, error))
            return ParseOutcome::error;
        if (given.help)
            return ParseOutcome::help;
    }
    if (optind < argc) {
        error = "unexpected argument " + quoted(argv[optind]);
        return ParseOutcome::error;
    }
    if (!checkOutputs(request, error) || !checkVideo(request, given, error) ||
        (!request.video.wanted() && !request.findMinibrot &&
         !checkOutputFormat(request, given, error)) ||
        (!given.view.location.empty() && !applyLocation(given.view, request.view, error)))
        return ParseOutcome::error;
    centreJulia(given.view, request.view);
    if (!checkStyle(request, error) || !checkMinibrotSearch(request, given, error) ||
        !checkReach(request, error))
        return ParseOutcome::error;
    return ParseOutcome::render;
}

// Whatever a file or an argument held, the message stays one short line.
std::string oneLine(const std::string& message) {
    constexpr std::size_t longest = 300;
    // At most 300 bytes of the message are kept, 303 with the dots.
    std::string s = message.size() > longest ? message.substr(0, longest) + "..." : message;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return s;
}

} // namespace

// Only an error changes `error`; for help or a render it is left as the caller passed it.
ParseOutcome parseOptions(int argc, char** argv, RenderRequest& request, std::string& error) {
    const ParseOutcome outcome = parseArguments(argc, argv, request, error);
    if (outcome == ParseOutcome::error)
        error = oneLine(error);
    return outcome;
}

bool ViewOptions::isViewOption(const std::string& name) {
    const OptionRow* row = findOption(name);
    return row && row->viewOption();
}

bool ViewOptions::apply(const std::string& name, const char* value, bool& known,
                        std::string& error) {
    const OptionRow* row = findOption(name);
    known = row && row->viewOption();
    if (!known)
        return true;
    // A refused value leaves what was given before as it was.
    ViewGiven stated = given;
    if (!row->setView({"--" + name, value}, options, stated, error)) {
        error = oneLine(error);
        return false;
    }
    given = stated;
    anyGiven = true;
    return true;
}

bool ViewOptions::view(PreciseView& out, std::string& error) const {
    out = options;
    centreJulia(given, out);
    if (given.location.empty())
        return true;
    if (!applyLocation(given, out, error)) {
        error = oneLine(error);
        return false;
    }
    return true;
}
