// Fuzzes the gradient readers: the same text as each format, refused with a line or read into colours in [0, 1].
#include "fractal/colouring/GradientFiles.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace {

// NaN fails both comparisons and infinity fails the upper one, so a channel passes only as a real
// number from 0 to 1, both ends included.
bool isUnit(float c) { return std::isfinite(c) && c >= 0.0f && c <= 1.0f; }

bool isDisplayable(const LinearColour& c) {
    return isUnit(c.red) && isUnit(c.green) && isUnit(c.blue);
}

void checkRefusal(const std::string& error) {
    require(!error.empty(), "a refusal says why");
    require(error.find('\n') == std::string::npos, "a refusal is one line", error);
}

// Runs only after a successful parse. The name compared here must match the one
// LLVMFuzzerTestOneInput hands to parseGradient, so change the two together.
void checkGradient(const std::string& text, const Gradient& gradient) {
    require(!gradient.empty(), "a gradient read has colours", text);
    require(gradient.name() == "fuzz", "the gradient keeps the name given", text);
    // Lookups are not limited to [0, 1]: negative, huge, infinite and NaN positions must give a
    // displayable colour too, while 0.999999 probes just below the upper end.
    const double positions[] = {0.0,
                                0.25,
                                0.5,
                                0.999999,
                                -0.3,
                                1e300,
                                -1e300,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()};
    for (double p : positions)
        require(isDisplayable(gradient.at(p)), "every position reads a colour in [0, 1]", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Each format gets the same text, with a fresh gradient and error, so nothing left by one
    // parse can satisfy the checks on the next.
    for (const GradientFormat* format : gradientFormats()) {
        Gradient gradient;
        std::string error;
        if (parseGradient(text, *format, "fuzz", gradient, error))
            checkGradient(text, gradient);
        else
            checkRefusal(error);
    }
    return 0;
}
