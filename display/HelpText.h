// The controls, as the help overlay lists them.
#pragma once

#include <cstddef>

// One control: the input, and what it does.
struct HelpLine {
    const char* input;
    const char* action;
};

// Every mouse button and key the viewer answers, in the README's order.
extern const HelpLine helpLines[];
extern const std::size_t helpLineCount;
