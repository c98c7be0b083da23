// Fuzzes the checks of the view's number options: what they keep is decimal and stands for the same double the text did.
#include "fractal/precise/Location.h"
#include "fuzz/FuzzCheck.h"
#include "tool/DecimalOption.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Check = bool (*)(const std::string&, const std::string&, std::string&, std::string&);

struct Option {
    const char* label;
    Check check;
};

const Option options[] = {
    {"--center-x", checkCoordinate},
    {"--view-width", checkWidth},
    {"--zoom", checkZoom},
};

bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// The first byte picks the option, the rest is its text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Option& option = options[data[0] % 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string exact, error;
    if (!option.check(option.label, text, exact, error)) {
        require(error.rfind(std::string(option.label) + ": ", 0) == 0, "a refusal names its option",
                error);
        return 0;
    }
    require(isDecimalNumber(exact), "what is kept is decimal", exact);
    require(exact.size() <= maxNumberLength, "what is kept is within the length", text);
    require(isDecimalNumber(text) ? exact == text : exact != text,
            "decimal text is kept as given, and only that", text);
    // The point evaluator sees what it always saw.
    const double given = std::strtod(text.c_str(), nullptr);
    require(sameDouble(std::strtod(exact.c_str(), nullptr), given),
            "the kept text rounds to the same double", text + " -> " + exact);
    if (option.check != checkZoom)
        require(std::isfinite(given), "a centre or width is finite", text);
    if (option.check != checkCoordinate)
        require(isPositiveDecimal(exact), "an extent is above 0", exact);
    return 0;
}
