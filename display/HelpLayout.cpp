// The help overlay fitted to the room a window leaves it, apart from any drawing.
#include "display/HelpLayout.h"

#include "display/HelpText.h"

#include <algorithm>
#include <sstream>

namespace {

const char* const title = "Controls (h or F1 closes)";
// Narrower than this, a page would be mostly broken words.
constexpr int narrowestPage = 8;
// Narrower than this beside its input, an action goes below it instead.
constexpr int narrowestAction = 12;
// Wide windows keep most of the picture in sight: lines wrap at this width.
constexpr int widestColumn = 60;
constexpr int columnGap = 3;

// The words of a text; a slash between names stays with the name before
// it, so that no line starts with one.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word == "/" && !words.empty())
            words.back() += " /";
        else
            words.push_back(word);
    }
    return words;
}

// Greedy wrapping at spaces, `width` at least 1; a word longer than a line
// is cut.
std::vector<std::string> wrapped(const std::string& text, int width) {
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<std::string> lines(1);
    for (std::string word : wordsOf(text)) {
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() <= w) {
            lines.back() += ' ' + word;
            continue;
        }
        if (!lines.back().empty())
            lines.emplace_back();
        for (; word.size() > w; word.erase(0, w)) {
            lines.back() = word.substr(0, w);
            lines.emplace_back();
        }
        lines.back() = word;
    }
    return lines;
}

// One control's lines in a column `width` glyphs wide, at least narrowestPage.
std::vector<std::string> controlLines(const HelpLine& line, int width) {
    const int actionColumn = static_cast<int>(helpInputWidth()) + 2;
    const std::string action = helpAction(line);
    std::vector<std::string> lines;
    if (width - actionColumn >= narrowestAction) {
        for (const std::string& part : wrapped(action, width - actionColumn))
            lines.push_back(std::string(static_cast<std::size_t>(actionColumn), ' ') + part);
        const std::string input = line.input;
        lines[0].replace(0, input.size(), input);
        return lines;
    }
    lines = wrapped(line.input, width);
    for (const std::string& part : wrapped(action, width - 2))
        lines.push_back("  " + part);
    return lines;
}

std::string moreText(std::size_t count) {
    return std::to_string(count) + " more: fractal-viewer --help";
}

struct Arrangement {
    int controlColumns;
    bool spacer; // an empty row under the title
};

// The controls in order, each whole, down one column and then the next,
// until one does not fit; `bottom` is the first row they may not take.
void placeControls(HelpPage& page, Arrangement how, int columns, int firstRow, int bottom) {
    const int width =
        std::min(how.controlColumns == 1 ? columns : (columns - columnGap) / 2, widestColumn);
    if (width < narrowestPage)
        return;
    int column = 0, row = firstRow;
    for (std::size_t k = 0; k < helpLineCount; ++k) {
        const std::vector<std::string> lines = controlLines(helpLines[k], width);
        const int height = static_cast<int>(lines.size());
        if (row + height > bottom && row > firstRow && column + 1 < how.controlColumns)
            ++column, row = firstRow;
        if (row + height > bottom)
            return;
        for (const std::string& text : lines)
            page.lines.push_back({column * (width + columnGap), row++, text});
        ++page.controlsShown;
    }
}

// With `moreRows`, the last rows count the controls left out.
HelpPage arranged(Arrangement how, int columns, int rows, int moreRows) {
    const std::vector<std::string> heading = wrapped(title, columns);
    const int firstRow = static_cast<int>(heading.size()) + (how.spacer ? 1 : 0);
    if (firstRow + moreRows > rows)
        return HelpPage{};
    HelpPage page;
    for (std::size_t k = 0; k < heading.size(); ++k)
        page.lines.push_back({0, static_cast<int>(k), heading[k]});
    const int bottom = rows - moreRows;
    placeControls(page, how, columns, firstRow, bottom);
    if (moreRows > 0 && page.controlsShown < helpLineCount) {
        const std::string more = moreText(helpLineCount - page.controlsShown);
        int row = bottom;
        for (const std::string& text : wrapped(more, columns))
            page.lines.push_back({0, row++, text});
    }
    for (const PlacedLine& line : page.lines) {
        page.columns = std::max(page.columns, line.column + static_cast<int>(line.text.size()));
        page.rows = std::max(page.rows, line.row + 1);
    }
    return page;
}

} // namespace

HelpPage layOutHelp(int columns, int rows) {
    if (columns < narrowestPage || rows < 1)
        return HelpPage{};
    const int moreRows = static_cast<int>(wrapped(moreText(helpLineCount), columns).size());
    const Arrangement tried[] = {{1, true}, {1, false}, {2, true}, {2, false}};
    HelpPage best;
    for (const Arrangement how : tried) {
        HelpPage page = arranged(how, columns, rows, 0);
        if (page.controlsShown == helpLineCount)
            return page;
        page = arranged(how, columns, rows, moreRows);
        if (page.controlsShown > best.controlsShown || best.lines.empty())
            best = page;
    }
    return best;
}

std::vector<std::string> controlsText(int columns) {
    std::vector<std::string> text;
    for (std::size_t k = 0; k < helpLineCount; ++k)
        for (const std::string& line : controlLines(helpLines[k], std::max(columns, narrowestPage)))
            text.push_back(line);
    return text;
}

HelpBox placeHelp(int windowWidth, int top, int bottom) {
    constexpr int margin = 10, padding = 10;
    HelpBox box{};
    box.page = layOutHelp((windowWidth - 2 * margin - 2 * padding) / helpGlyphWidth,
                          (bottom - top - 2 * margin - 2 * padding) / helpLineHeight);
    box.width = box.page.columns * helpGlyphWidth + 2 * padding;
    box.height = box.page.rows * helpLineHeight + 2 * padding;
    box.left = windowWidth - margin - box.width;
    box.top = top + margin;
    box.textLeft = box.left + padding;
    box.textTop = box.top + padding;
    return box;
}
