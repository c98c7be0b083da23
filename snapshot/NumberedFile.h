// New files numbered like snapshots, that never replace anything already there.
#pragma once

#include <string>

// Writes `text` to `<prefix><n><suffix>` in the working directory, with n
// the first number after `counter` whose name is free; `counter` becomes
// n. A name taken meanwhile (by another program) is passed over, never
// replaced. The file appears whole or not at all, as an OutputFile's
// does. On success `name` is the file's name; on failure (a full disk,
// no right to write, no free name among the next thousand) nothing is left
// behind, `error` is one line, and `counter` has still moved on.
bool writeNumberedFile(const std::string& prefix, const std::string& suffix, int& counter,
                       const std::string& text, std::string& name, std::string& error);
