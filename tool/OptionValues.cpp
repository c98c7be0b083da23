// The renderer's option values read into what they set, each refusal one line that starts with the option's name.
#include "tool/OptionValues.h"

#include "tool/DecimalOption.h"

#include "fractal/colouring/StyleText.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

// Turns option text into typed fields: a reader returns true once it has set its target, or false
// with the reason in `error`. Plain numbers are parsed here, while coordinates, widths, styles and
// EXR channels go to their own parsers. readIterations and readKeyframeRange build on
// readWholeNumber, which leaves `number` alone on a refusal.
bool readWholeNumber(const OptionValue& value, int low, int high, int& number, std::string& error) {
    const char* text = value.text;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    // The first test catches text without digits, "" included; the second catches a tail, as in
    // "12px".
    if (end == text || *end != '\0') {
        error = value.option + ": " + quoted(text) + " is not a whole number";
        return false;
    }
    // The range is checked on the long, which makes the cast to int below lossless.
    if (errno == ERANGE || v < low || v > high) {
        error = value.option + ": " + quoted(text) + " is out of range " + std::to_string(low) +
                " to " + std::to_string(high);
        return false;
    }
    number = static_cast<int>(v);
    return true;
}

bool readPath(const OptionValue& value, std::string& path, std::string& error) {
    if (*value.text == '\0') {
        error = value.option + ": the file name is empty";
        return false;
    }
    path = value.text;
    return true;
}

bool readViewWidth(const OptionValue& value, PreciseView& view, std::string& error) {
    std::string exact;
    if (!checkWidth(value.option, value.text, exact, error))
        return false;
    // One of the two texts is always cleared, so the view never states two extents.
    view.viewWidth = exact;
    view.zoom.clear();
    return true;
}

bool readZoom(const OptionValue& value, PreciseView& view, std::string& error) {
    std::string exact;
    if (!checkZoom(value.option, value.text, exact, error))
        return false;
    view.zoom = exact;
    view.viewWidth.clear();
    return true;
}

bool readJulia(const OptionValue& value, PreciseView& view, std::string& error) {
    const std::string s(value.text);
    const size_t comma = s.find(',');
    if (comma == std::string::npos) {
        error = value.option + ": " + quoted(s) + " is not RE,IM";
        return false;
    }
    // Splits at the first comma: "-0.8,0.156" gives "-0.8" and "0.156".
    if (!checkCoordinate(value.option, s.substr(0, comma), view.juliaX, error) ||
        !checkCoordinate(value.option, s.substr(comma + 1), view.juliaY, error))
        return false;
    view.juliaMode = true;
    return true;
}

bool readIterations(const OptionValue& value, PreciseView& view, std::string& error) {
    int limit = 0;
    if (!readWholeNumber(value, 1, static_cast<int>(maxIterationLimit), limit, error))
        return false;
    view.fixedIterations = limit;
    return true;
}

bool readStyleField(const OptionValue& value, PreciseView& view, unsigned& fields,
                    std::string& error) {
    // Drops the leading "--", so the option must come in its long form.
    const std::string key = value.option.substr(2);
    if (!applyStyleField(key, value.text, view.style, error)) {
        // "'key' what" as the other options say it: "--key: 'value' what".
        error = value.option + ": " + quoted(value.text) + error.substr(key.size() + 2);
        return false;
    }
    // Adds to the mask, keeping the fields set earlier.
    fields |= styleFieldOf(key);
    return true;
}

bool readSeconds(const OptionValue& value, double low, bool lowAllowed, double& seconds,
                 std::string& error) {
    const char* text = value.text;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also reads "inf" and "nan", which isfinite refuses.
    if (end == text || *end != '\0' || !std::isfinite(v)) {
        error = value.option + ": " + quoted(text) + " is not a number";
        return false;
    }
    if (v < low || (v == low && !lowAllowed) || v > 86400.0) {
        // The message names 0, so it fits only while callers pass 0.0 as `low`.
        error = value.option + ": " + quoted(text) + " must be " +
                (lowAllowed ? "at least 0" : "above 0") + " and at most 86400";
        return false;
    }
    seconds = v;
    return true;
}

bool readKeyframeScale(const OptionValue& value, double& scale, std::string& error) {
    const char* text = value.text;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (end == text || *end != '\0' || !(v >= 1.0 && v <= 4.0)) {
        error = value.option + ": " + quoted(text) + " is not a number from 1 to 4";
        return false;
    }
    scale = v;
    return true;
}

bool readKeyframeRange(const OptionValue& value, VideoRequest& video, std::string& error) {
    const std::string s(value.text);
    const size_t dash = s.find('-');
    // Without a dash substr takes the whole text, so "5" means 5 to 5; "2-7" gives 2 and 7.
    const std::string first = s.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : s.substr(dash + 1);
    int a = 0, b = 0;
    std::string ignored;
    // "-3" and "3-" leave an empty half. The inner messages are dropped for one that describes the
    // whole form.
    if (first.empty() || last.empty() ||
        !readWholeNumber({value.option, first.c_str()}, 0, 100000, a, ignored) ||
        !readWholeNumber({value.option, last.c_str()}, 0, 100000, b, ignored) || a > b) {
        error =
            value.option + ": " + quoted(s) + " is not A-B, two keyframe numbers with A at most B";
        return false;
    }
    video.firstKeyframe = a;
    video.lastKeyframe = b;
    // A range implies stopping after the keyframes, without --keyframes-only.
    video.keyframesOnly = true;
    return true;
}

bool readPngDepth(const OptionValue& value, int& depth, std::string& error) {
    const std::string s(value.text);
    // Compared as text, so "08" is refused, though as a number it would be 8.
    if (s != "8" && s != "16") {
        error = value.option + ": " + quoted(s) + " is not 8 or 16";
        return false;
    }
    depth = s == "8" ? 8 : 16;
    return true;
}

bool readExrChannels(const OptionValue& value, ExrChannels& channels, std::string& error) {
    if (parseExrChannels(value.text, channels, error))
        return true;
    error = value.option + ": " + error;
    return false;
}
