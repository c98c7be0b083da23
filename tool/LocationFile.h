// Reads a location file for --location: bounded in size, its numbers checked as the options' are.
#pragma once

#include "fractal/precise/Location.h"

#include <cstddef>
#include <string>

// A location is three numbers and a few comments: anything larger than this
// is not one, and is refused before it is read whole.
constexpr std::size_t maxLocationFileBytes = std::size_t{4} << 20;

// Reads the file at `path` into `location`, its numbers as exact decimal
// text that the view's checks accept, its colour style with them. On
// failure `error` is one line that starts with `label` and names the file.
bool readLocationFile(const std::string& label, const std::string& path, Location& location,
                      std::string& error);
