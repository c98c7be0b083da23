// The renderer's options, a row each: what the parser, --help, the View text, the viewer and the fuzzer's dictionary know of them.
#pragma once

#include "tool/OptionValues.h"
#include "tool/RenderRequest.h"
#include "tool/ViewGiven.h"

#include <string>
#include <vector>

// What the command line states itself, wherever it stands: the checks
// after parsing ask for these rather than for values, which a default may
// equal.
struct Given {
    ViewGiven view;
    bool output = false, keyframeRange = false, locationOut = false;
    bool pngDepth = false, exrChannels = false;
    bool help = false;
};

// The headings of --help, in its order.
enum class HelpSection { view, colour, output, video, search };

// An option of the view, which the viewer takes as well, sets nothing else.
using ViewSetter = bool (*)(const OptionValue& value, PreciseView& view, ViewGiven& given,
                            std::string& error);
// An option of the renderer alone.
using RequestSetter = bool (*)(const OptionValue& value, RenderRequest& request, Given& given,
                               std::string& error);

struct OptionRow {
    const char* name;      // without its dashes
    char letter;           // its short form, as in -o, or '\0'
    const char* valueName; // as --help shows it; nullptr for an option that takes none
    HelpSection section;
    std::string help;   // its lines in --help, '\n' between them
    ViewSetter setView; // one of the two; the other is nullptr
    RequestSetter setRequest;

    bool takesValue() const { return valueName != nullptr; }
    bool viewOption() const { return setView != nullptr; }
    // `value.text` is nullptr for an option that takes none.
    bool apply(const OptionValue& value, RenderRequest& request, Given& given,
               std::string& error) const;
};

// Every option, in the order --help shows them within their sections.
const std::vector<OptionRow>& optionTable();

// The row of `name` (without its dashes, not abbreviated), or nullptr.
const OptionRow* findOption(const std::string& name);

// The row of a name the program writes itself. A name no row has is a
// fault of the program, which stops it there rather than write a text
// that names an option the renderer would refuse.
const OptionRow& optionNamed(const char* name);
