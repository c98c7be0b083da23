// The renderer's command line parsed in-process, as fractal-render parses its own arguments.
#pragma once

#include "tool/Options.h"

#include <string>
#include <vector>

struct Parsed {
    ParseOutcome outcome;
    RenderRequest request;
    std::string error;
};

// `args` after the program's name.
inline Parsed parse(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"fractal-render"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    Parsed p{ParseOutcome::error, RenderRequest(), ""};
    p.outcome = parseOptions(static_cast<int>(words.size()), argv.data(), p.request, p.error);
    return p;
}
