// The line at the foot of the window fitted to the window's width, apart from any drawing.
#include "display/FootLineLayout.h"

#include <algorithm>
#include <cstddef>

std::vector<std::string> fitFootLine(const std::string& text, int columns, int lines) {
    const std::size_t room = static_cast<std::size_t>(std::max(columns, 1));
    std::vector<std::string> fitted;
    std::string rest = text;
    while (!rest.empty() && static_cast<int>(fitted.size()) < lines) {
        const bool last = static_cast<int>(fitted.size()) + 1 == lines;
        if (rest.size() <= room || last) {
            fitted.push_back(rest.substr(0, room));
            break;
        }
        // The last space with which the line still fits, or a cut.
        const std::size_t space = rest.rfind(' ', room);
        const std::size_t word =
            space == std::string::npos ? space : rest.find_last_not_of(' ', space);
        const std::size_t end = word == std::string::npos ? room : word + 1;
        fitted.push_back(rest.substr(0, end));
        rest.erase(0, std::min(rest.find_first_not_of(' ', end), rest.size()));
    }
    return fitted;
}
