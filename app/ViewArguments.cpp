// The viewer's own long options and the renderer's view options on its command line.
#include "app/ViewArguments.h"

#include "fractal/colouring/GradientFiles.h"
#include "tool/DecimalOption.h"
#include "tool/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool isWindowSide(const std::string& name) { return name == "width" || name == "height"; }

// The spellings a newcomer tries first; the full-screen rule, which any
// argument with a '-' and an 's' meets, does the rest.
bool isFullScreen(const std::string& name) { return name == "fullscreen" || name == "full-screen"; }

// Whatever the command line held, a message stays one short line.
std::string printable(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return s;
}

// An option's name as a message may show it.
std::string shown(const std::string& name) {
    return printable("'--" + (name.size() > 100 ? name.substr(0, 100) + "..." : name) + "'");
}

// --width or --height, in the renderer's words.
bool takeWindowSide(const std::string& name, const char* text, ViewerArguments& arguments,
                    std::string& error) {
    char* end = nullptr;
    errno = 0;
    const long side = std::strtol(text, &end, 10);
    const std::string label = "--" + name + ": " + printable(quoted(text));
    if (end == text || *end != '\0') {
        error = label + " is not a whole number";
        return false;
    }
    if (errno == ERANGE || side < 1 || side > largestWindowSide) {
        error = label + " is out of range 1 to " + std::to_string(largestWindowSide);
        return false;
    }
    (name == "width" ? arguments.windowWidth : arguments.windowHeight) = static_cast<int>(side);
    return true;
}

// Reads a gradient file here, as the renderer reads it, so that a bad one
// stops the program before a window opens.
bool takeView(const ViewOptions& options, ViewerArguments& arguments, std::string& error) {
    arguments.viewGiven = options.any();
    if (!arguments.viewGiven)
        return true;
    PreciseView& view = arguments.view;
    if (!options.view(view, error))
        return false;
    Gradient gradient;
    return !view.style.staged() || view.style.gradient.empty() ||
           loadGradient(view.style.gradient, gradient, error);
}

// A long option at argv[i]: taken, with its value (`i` then moves past a
// value of its own), kept in argv for the full-screen rule, or refused.
enum class Outcome { taken, kept, refused };
Outcome takeLongOption(int& i, int argc, char** argv, ViewOptions& options,
                       ViewerArguments& arguments, std::string& error) {
    const char* arg = argv[i];
    const char* equals = std::strchr(arg, '=');
    const std::string name = equals ? std::string(arg + 2, equals) : std::string(arg + 2);
    if (equals && (name == "help" || isFullScreen(name))) {
        error = "option " + shown(name) + " takes no value";
        return Outcome::refused;
    }
    if (isFullScreen(name))
        return Outcome::kept;
    if (!ViewOptions::isViewOption(name) && !isWindowSide(name)) {
        error = "unknown option " + shown(name);
        return Outcome::refused;
    }
    const char* value = equals ? equals + 1 : (i + 1 < argc ? argv[i + 1] : nullptr);
    if (!value) {
        error = "option " + shown(name) + " needs a value";
        return Outcome::refused;
    }
    i += equals ? 0 : 1;
    bool known = false;
    const bool ok = isWindowSide(name) ? takeWindowSide(name, value, arguments, error)
                                       : options.apply(name, value, known, error);
    return ok ? Outcome::taken : Outcome::refused;
}

} // namespace

bool takeViewArguments(int& argc, char** argv, ViewerArguments& arguments, std::string& error) {
    ViewOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            arguments.help = true;
            return true;
        }
        const bool isLong = std::strncmp(argv[i], "--", 2) == 0;
        const Outcome outcome =
            isLong ? takeLongOption(i, argc, argv, options, arguments, error) : Outcome::kept;
        if (outcome == Outcome::refused)
            return false;
        // Only a taken option moves `i`.
        if (outcome == Outcome::kept)
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    return takeView(options, arguments, error);
}
