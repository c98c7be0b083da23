// The renderer's view options on the viewer's command line.
#include "app/ViewArguments.h"

#include "fractal/colouring/GradientFiles.h"
#include "tool/Options.h"

#include <cstring>

namespace {

// The renderer's image size: the viewer keeps its window.
bool isImageSize(const std::string& name) { return name == "width" || name == "height"; }

// An option's name as a message may show it: one short line.
std::string shown(const std::string& name) {
    std::string s = name.size() > 100 ? name.substr(0, 100) + "..." : name;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return "'--" + s + "'";
}

} // namespace

bool takeViewArguments(int& argc, char** argv, PreciseView& view, bool& given,
                       std::string& error) {
    ViewOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--", 2) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const char* equals = std::strchr(arg, '=');
        const std::string name = equals ? std::string(arg + 2, equals) : std::string(arg + 2);
        const char* value = equals ? equals + 1 : (i + 1 < argc ? argv[i + 1] : nullptr);
        if (!ViewOptions::isViewOption(name) && !isImageSize(name)) {
            error = "unknown option " + shown(name);
            return false;
        }
        if (!value) {
            error = "option " + shown(name) + " needs a value";
            return false;
        }
        i += equals ? 0 : 1;
        bool known = false;
        if (!isImageSize(name) && !options.apply(name, value, known, error))
            return false;
    }
    argv[kept] = nullptr;
    argc = kept;
    given = options.any();
    if (!given)
        return true;
    if (!options.view(view, error))
        return false;
    // A gradient file is read here, as the renderer reads it, so that a bad
    // one stops the program before a window opens.
    Gradient gradient;
    return !view.style.staged() || view.style.gradient.empty() ||
           loadGradient(view.style.gradient, gradient, error);
}
