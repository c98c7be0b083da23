// Fuzzes the renderer's whole command line: one-line refusals, and a View text that parses back to the same render.
#include "fractal/precise/Location.h"
#include "fuzz/FuzzCheck.h"
#include "tool/Options.h"
#include "tool/ViewText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

// Lines of the input as arguments after the program's name. Location files
// are fuzzed on their own: here no argument may name one (getopt takes any
// unique abbreviation of --location), or a path like /dev/stdin would wait.
bool argumentsOf(const std::string& input, std::vector<std::string>& args) {
    args = {"fractal-render"};
    std::istringstream lines(input);
    std::string line;
    // The 64 counts the program's name, so at most 63 lines become arguments and the rest of the
    // input is ignored.
    while (std::getline(lines, line) && args.size() < 64) {
        // Three characters are enough to catch every shortened form, such as --lo=x; one such line
        // drops the whole input, not just that argument.
        if (line.rfind("--l", 0) == 0)
            return false;
        args.push_back(line);
    }
    return true;
}

// The arguments are taken by value because argv needs writable char pointers: they point into this
// copy, which lives until parseOptions returns, and the caller's strings stay as they were.
ParseOutcome parse(std::vector<std::string> args, RenderRequest& request, std::string& error) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    // The closing null mirrors main's argv and is left out of the count passed on.
    argv.push_back(nullptr);
    return parseOptions(static_cast<int>(args.size()), argv.data(), request, error);
}

void checkRefusal(const std::string& error) {
    require(!error.empty() && error.size() <= 303, "a refusal is a short message", error);
    for (char c : error)
        require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a refusal is one line", error);
}

void checkRequest(const RenderRequest& r) {
    const PreciseView& v = r.view;
    require(isDecimalNumber(v.centerX) && isDecimalNumber(v.centerY), "the centre is decimal");
    require(isDecimalNumber(v.juliaX) && isDecimalNumber(v.juliaY), "the constant is decimal");
    // Comparing the two empty() results is an exclusive or: both texts given fails, and so does
    // neither.
    require(v.zoom.empty() != v.viewWidth.empty(), "one extent, width or zoom");
    require(isPositiveDecimal(v.zoom.empty() ? v.viewWidth : v.zoom), "the extent is above 0");
    require(v.fixedIterations >= 0 && v.fixedIterations <= maxIterationLimit,
            "a limit a request may ask for");
}

bool sameParams(const EvalParams& a, const EvalParams& b) {
    const double as[] = {a.originX, a.originY,          a.stepX, a.stepY, a.juliaX,
                         a.juliaY,  a.distanceThreshold};
    const double bs[] = {b.originX, b.originY,          b.stepX, b.stepY, b.juliaX,
                         b.juliaY,  b.distanceThreshold};
    return std::memcmp(as, bs, sizeof as) == 0 && a.juliaMode == b.juliaMode &&
           a.maxIterations == b.maxIterations && a.bailout == b.bailout &&
           a.colourMode == b.colourMode;
}

// The View text is a command line that renders the same image again.
void checkViewText(const RenderRequest& first) {
    const std::string command = viewCommand(first);
    std::istringstream words(command);
    std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
    RenderRequest again;
    std::string error;
    require(parse(args, again, error) == ParseOutcome::render, "the View text parses",
            command + "\n" + error);
    const PreciseView& a = first.view;
    const PreciseView& b = again.view;
    require(a.zoom == b.zoom && a.juliaMode == b.juliaMode && a.colourMode == b.colourMode &&
                a.paletteIndex == b.paletteIndex && first.width == again.width &&
                first.height == again.height,
            "the View text keeps the set, colouring and size", command);
    // A style's settings colour nothing in the palette modes, and go unsaid.
    require(a.style.staged() ? a.style == b.style : !b.style.staged(),
            "the View text keeps a named colouring's style", command);
    // Above the switch the doubles are recorded, which renderParams compares.
    require(!first.deep() ||
                (a.centerX == b.centerX && a.centerY == b.centerY && a.viewWidth == b.viewWidth &&
                 a.juliaX == b.juliaX && a.juliaY == b.juliaY),
            "a deep view's text keeps every digit", command);
    require(iterationLimitFor(b, again.grid()) == iterationLimitFor(a, first.grid()),
            "the View text keeps the limit", command);
    require(again.deep() == first.deep(), "the View text keeps the engine", command);
    require(sameParams(renderParams(again), renderParams(first)),
            "the View text keeps every evaluation parameter", command);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    // An input that may name a location file ends here, before anything is parsed.
    if (!argumentsOf(std::string(reinterpret_cast<const char*>(data), size), args))
        return 0;
    RenderRequest request;
    std::string error;
    // A refusal is checked for its message alone, a render request for its values first and then
    // for its round trip through text; help leaves nothing to check.
    switch (parse(args, request, error)) {
    case ParseOutcome::error: checkRefusal(error); break;
    case ParseOutcome::render:
        checkRequest(request);
        checkViewText(request);
        break;
    case ParseOutcome::help: break;
    }
    return 0;
}
