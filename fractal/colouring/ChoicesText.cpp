// The help's lists of colourings and gradients, joined from their tables so that a new one is named with no edit here.
#include "fractal/colouring/ChoicesText.h"

#include "fractal/colouring/Colourings.h"
#include "fractal/colouring/GradientFiles.h"

#include <vector>

namespace {

// "a, b or c", or with lastJoint ", or " "a, b, or c".
std::string listed(const std::vector<std::string>& items, const char* lastJoint) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0)
            text += k + 1 == items.size() ? lastJoint : ", ";
        text += items[k];
    }
    return text;
}

} // namespace

std::string colouringChoices() {
    std::vector<std::string> own, modes;
    for (const Colouring& c : colourings()) {
        if (c.paletteMode < 0)
            own.push_back(std::string(c.name) + " (" + c.summary + ")");
        else
            modes.emplace_back(c.name);
    }
    return listed(own, " or ") + "; a mode's name (" + listed(modes, ", ") + ") is that mode";
}

std::string gradientChoices() {
    std::vector<std::string> builtins = builtinGradientNames(), files;
    builtins.front() += ", the default";
    for (const GradientFormat* format : gradientFormats())
        files.emplace_back(format->summary);
    return "a built-in gradient (" + listed(builtins, ", ") +
           ") or a file: " + listed(files, ", or ");
}
