// The renderer's --help: its paragraphs, and each option's lines laid out from its row of the option table.
#include "tool/OptionTable.h"
#include "tool/Options.h"

#include <string>

namespace {

// Builds one text from fixed paragraphs and the option table on the first call of usageText, and
// keeps it for later calls. helpText walks the sections in order and, for each, scans the whole
// table for that section's rows, which optionLines then lays out. So the order of the sections is
// set here, and the order within one by the table.
constexpr char opening[] = R"(Usage: fractal-render [OPTION]...
Renders one view of the Mandelbrot set or of a Julia set to a PNG file,
with the same evaluator, colouring modes and palettes as the viewer.
)";

constexpr char closing[] = R"(
The PNG carries a "View" text entry with the options that make it again.
Exit status: 0 on success, 1 when rendering or writing failed or no
minibrot lies within the view, 2 for bad options.
)";

struct SectionText {
    HelpSection section;
    const char* heading;
    const char* after; // what follows its options, if anything
};

// A section missing from this array would leave its options out of the text without an error.
const SectionText sections[] = {
    {HelpSection::view, "View (the viewer's start view by default):", ""},
    {HelpSection::colour, "Colour beyond the modes (the default is mode 5):",
     R"(A location file may give the same keys ("colouring = relief").

The numbers are exact decimals of up to 100000 characters (X, Y, W, Z,
RE and IM), so a view may lie far below what doubles tell apart, down to
widths like 1e-100000 and beyond; such a view, or a limit above 4096, is
drawn by the deep engine, against a reference orbit computed with MPFR.
)"},
    {HelpSection::output, "Output:", ""},
    {HelpSection::video, "Zoom video (the view above is where the dive ends):", ""},
    {HelpSection::search, "Minibrot search (instead of a picture):", ""},
};

// The column where every option's description starts; a longer option
// keeps two spaces before its own.
constexpr std::size_t descriptionColumn = 25;

std::string optionLines(const OptionRow& row) {
    // Both branches give six characters, so long names line up with or without a short form.
    std::string head = row.letter ? std::string("  -") + row.letter + ", " : "      ";
    head += std::string("--") + row.name;
    if (row.takesValue())
        head += std::string("=") + row.valueName;
    // "  -o, --output=FILE" takes 19 characters and gets 6 spaces; "      --seconds-per-zoom=S"
    // takes 26, past the column, and gets two.
    head +=
        head.size() < descriptionColumn ? std::string(descriptionColumn - head.size(), ' ') : "  ";
    std::string lines = head;
    for (const char c : row.help)
        lines += c == '\n' ? "\n" + std::string(descriptionColumn, ' ') : std::string(1, c);
    return lines + "\n";
}

std::string helpText() {
    std::string text = opening;
    for (const SectionText& s : sections) {
        text += "\n" + std::string(s.heading) + "\n";
        for (const OptionRow& row : optionTable())
            if (row.section == s.section)
                text += optionLines(row);
        text += s.after;
    }
    return text + closing;
}

} // namespace

const char* usageText() {
    // Static, so that the pointer returned below stays valid after the call.
    static const std::string text = helpText();
    return text.c_str();
}
