// Command-line options of the renderer: parsing and the --help text.
#pragma once

#include "tool/RenderRequest.h"
#include "tool/ViewGiven.h"

#include <string>

enum class ParseOutcome { render, help, error };

// Fills `request` from argv. On error, `error` holds a one-line message
// without the program name.
ParseOutcome parseOptions(int argc, char** argv, RenderRequest& request, std::string& error);

// The --help text (OptionHelp.cpp lays it out from the option table).
const char* usageText();

// The renderer's view options for another program (the viewer): the rows of
// the option table that set the view (--center-x, --zoom, --location, the
// colour style's and the rest), by name, with the renderer's checks and
// messages.
class ViewOptions {
public:
    // `name` without its dashes. Returns false with a one-line `error` for a
    // bad value; `known` says whether the name is a view option at all.
    bool apply(const std::string& name, const char* value, bool& known, std::string& error);
    // Whether `name` (without its dashes) is one of them.
    static bool isViewOption(const std::string& name);
    // Whether any view option was given.
    bool any() const { return anyGiven; }
    // The view they give, over a location file's if there is one: the file
    // fills in what they leave, the centre, extent, limit, mode, palette and
    // Julia constant each on its own.
    bool view(PreciseView& out, std::string& error) const;

private:
    PreciseView options;
    ViewGiven given;
    bool anyGiven = false;
};
