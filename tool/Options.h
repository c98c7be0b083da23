// Command-line options of the renderer: parsing and the --help text.
#pragma once

#include "tool/RenderRequest.h"

#include <string>

enum class ParseOutcome { render, help, error };

// Fills `request` from argv. On error, `error` holds a one-line message
// without the program name.
ParseOutcome parseOptions(int argc, char** argv, RenderRequest& request, std::string& error);

const char* usageText();
