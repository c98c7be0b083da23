// A file read whole, up to a bound: outside input that may be huge, or an endless device.
#pragma once

#include <cstddef>
#include <string>

// At most maxBytes + 1 bytes of the file into `text`, so that a larger file
// (or an endless device) shows itself without being read to its end; the
// caller refuses text longer than maxBytes. False with the system's reason
// in `why` when the file cannot be opened or read.
bool readBounded(const std::string& path, std::size_t maxBytes, std::string& text,
                 std::string& why);
