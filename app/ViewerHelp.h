// The viewer's --help: its options, its controls and the names of its colourings.
#pragma once

#include <string>

// The whole text, lines of at most 79 characters, ending in a newline.
std::string viewerHelpText();
