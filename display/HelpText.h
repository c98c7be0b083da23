// The controls, as the help overlay and the viewer's --help list them.
#pragma once

#include <cstddef>
#include <string>

// Names the viewer shows elsewhere, which an action lists after its text.
enum class HelpNames { none, colourModes, palettes };

// One control: the input, and what it does.
struct HelpLine {
    const char* input;
    const char* action;
    HelpNames names = HelpNames::none;
};

// Every mouse button and key the viewer answers, the most used first: a
// window too small for all of them shows the first that fit.
extern const HelpLine helpLines[];
extern const std::size_t helpLineCount;

// The action with the names it lists, as the foot of the window shows them:
// "next palette: grey / HSV / RGB".
std::string helpAction(const HelpLine& line);

// The longest input, in characters: the column the actions start after.
std::size_t helpInputWidth();
