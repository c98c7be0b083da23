// The plane mapping of a render and the text that records how to repeat it.
#include "tool/ViewText.h"

#include "tool/OptionTable.h"

#include "fractal/colouring/StyleText.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

// The shortest text that reads back as the same double.
std::string shortest(const std::string& decimal) {
    char text[32];
    const double value = std::strtod(decimal.c_str(), nullptr);
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Above the switch only the doubles count, and the text has always given
// them in their shortest form: files of views that the renderer drew
// before deep views existed stay the same to the byte. Should the shorter
// text of a view right at the switch fall below it, the exact texts stand.
PreciseView recorded(const RenderRequest& r) {
    if (r.deep())
        return r.view;
    RenderRequest shown = r;
    PreciseView& v = shown.view;
    v.centerX = shortest(v.centerX);
    v.centerY = shortest(v.centerY);
    if (v.zoom.empty())
        v.viewWidth = shortest(v.viewWidth);
    v.juliaX = shortest(v.juliaX);
    v.juliaY = shortest(v.juliaY);
    return shown.deep() ? r.view : v;
}

} // namespace

EvalParams renderParams(const RenderRequest& r) {
    const GridSize grid = r.grid();
    if (!r.deep()) {
        const View view = plainView(r.view, grid);
        return evalParams(view, view.geometryIn(FrameSize{grid.columns, grid.rows}, grid));
    }
    EvalParams p{};
    p.colourMode = r.view.colourMode;
    p.bailout = r.view.bailout;
    // At most maxIterationLimit, which an int holds.
    p.maxIterations = static_cast<int>(iterationLimitFor(r.view, grid));
    return p;
}

Picture pictureOf(const RenderRequest& r) {
    Picture picture;
    picture.params = renderParams(r);
    picture.view = r.view;
    picture.grid = r.grid();
    picture.deep = r.deep();
    return picture;
}

namespace {

// The value as one word of a shell's command line: as it is where every
// character is safe, else in single quotes (a gradient file's path may hold
// anything).
std::string shellWord(const std::string& value) {
    bool safe = !value.empty();
    for (char c : value)
        safe = safe && (std::isalnum(static_cast<unsigned char>(c)) ||
                        std::string("#+-.,/_:@%=").find(c) != std::string::npos);
    if (safe)
        return value;
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// " --name=value" for one of the renderer's options.
std::string optionText(const char* name, const std::string& value) {
    return std::string(" --") + optionNamed(name).name + "=" + value;
}

} // namespace

std::string viewCommand(const RenderRequest& r) {
    const PreciseView v = recorded(r);
    std::string s =
        "fractal-render" + optionText("center-x", v.centerX) + optionText("center-y", v.centerY);
    s += v.zoom.empty() ? optionText("view-width", v.viewWidth) : optionText("zoom", v.zoom);
    if (v.juliaMode)
        s += optionText("julia", v.juliaX + "," + v.juliaY);
    s += optionText("mode", std::to_string(v.colourMode)) +
         optionText("palette", std::to_string(v.paletteIndex)) +
         optionText("iterations", std::to_string(iterationLimitFor(r.view, r.grid()))) +
         optionText("width", std::to_string(r.width)) +
         optionText("height", std::to_string(r.height));
    if (r.supersample > 1)
        s += optionText("supersample", std::to_string(r.supersample));
    for (const auto& [key, value] : styleText(v.style))
        s += " --" + key + "=" + shellWord(value);
    return s;
}

namespace {

// The words of a command line as shellWord quotes them: single quotes
// around anything unsafe, a quote itself as '\''.
bool shellWords(const std::string& text, std::vector<std::string>& words, std::string& error) {
    std::string word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a quote in its View text is not closed";
        return false;
    }
    if (inWord)
        words.push_back(word);
    return true;
}

bool wholeNumber(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "RE,IM" into the location's Julia constant.
bool readJulia(const std::string& value, Location& location) {
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos)
        return false;
    location.given.juliaMode = location.view.juliaMode = true;
    location.view.juliaX = value.substr(0, comma);
    location.view.juliaY = value.substr(comma + 1);
    return true;
}

// Whether `key` names that option.
bool is(const std::string& key, const char* name) { return key == optionNamed(name).name; }

bool readNumberField(const std::string& key, const std::string& value, Location& location) {
    PreciseView& view = location.view;
    ViewFields& given = location.given;
    long long number = 0;
    if (is(key, "iterations"))
        return wholeNumber(value, number) && number > 0 &&
               (view.fixedIterations = number, given.fixedIterations = true);
    if (is(key, "mode"))
        return wholeNumber(value, number) && number >= 0 && number <= 7 &&
               (view.colourMode = static_cast<int>(number), given.colourMode = true);
    if (is(key, "palette"))
        return wholeNumber(value, number) && number >= 0 && number <= 2 &&
               (view.paletteIndex = static_cast<int>(number), given.paletteIndex = true);
    return false;
}

// One --key=value word of the text into the location.
bool readViewWord(const std::string& word, Location& location, std::string& error) {
    const std::size_t equals = word.find('=');
    const std::string key = word.compare(0, 2, "--") == 0 && equals != std::string::npos
                                ? word.substr(2, equals - 2)
                                : std::string();
    const std::string value = key.empty() ? std::string() : word.substr(equals + 1);
    bool read = !key.empty();
    PreciseView& view = location.view;
    if (is(key, "center-x"))
        view.centerX = value;
    else if (is(key, "center-y"))
        view.centerY = value;
    else if (is(key, "view-width"))
        view.viewWidth = value;
    else if (is(key, "zoom"))
        view.zoom = value;
    else if (is(key, "julia"))
        read = readJulia(value, location);
    else if (is(key, "iterations") || is(key, "mode") || is(key, "palette"))
        read = readNumberField(key, value, location);
    else if (is(key, "width") || is(key, "height") || is(key, "supersample"))
        read = true; // the new render's own
    else if (styleFieldOf(key) != 0) {
        if (!applyStyleField(key, value, view.style, error))
            return false;
        location.given.style |= styleFieldOf(key);
    } else
        read = false;
    if (!read)
        error = "its View text has " + word + ", which is not part of a view";
    return read;
}

} // namespace

bool parseViewText(const std::string& text, Location& location, std::string& error) {
    std::vector<std::string> words;
    if (!shellWords(text, words, error))
        return false;
    if (words.empty() || words[0] != "fractal-render") {
        error = "its View text is not a fractal-render command line";
        return false;
    }
    // The centre and the extent are the text's own, never the defaults'.
    Location read;
    PreciseView& view = read.view;
    view.centerX.clear();
    view.centerY.clear();
    view.viewWidth.clear();
    for (std::size_t i = 1; i < words.size(); ++i)
        if (!readViewWord(words[i], read, error))
            return false;
    if (view.centerX.empty() || view.centerY.empty() ||
        (view.zoom.empty() == view.viewWidth.empty())) {
        error = "its View text lacks the centre or the extent";
        return false;
    }
    read.given.centerX = read.given.centerY = read.given.extent = true;
    location = read;
    return true;
}
