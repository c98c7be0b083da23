// PNG files damaged inside, as a failing disk or a bad copy leaves them, for the readers' tests.
#pragma once

#include <cstddef>
#include <string>

// Inverts `count` bytes in the middle of the data of the file's first IDAT
// chunk, leaving its length and CRC as they were; false when the file has
// no IDAT chunk that long.
bool corruptImageData(const std::string& path, std::size_t count);
