// Which parts of a view the command line states itself, for both programs: a location file fills in only the rest.
#pragma once

#include "fractal/precise/ViewFields.h"

#include <string>

struct ViewGiven : ViewFields {
    std::string location; // the last --location, if any
};
