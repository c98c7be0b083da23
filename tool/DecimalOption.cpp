// The numbers of a view as the command line gives them: checked, bounded in length, kept as exact text.
#include "tool/DecimalOption.h"

#include "fractal/precise/Location.h"
#include "fractal/precise/PreciseView.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool fail(const std::string& label, const std::string& why, std::string& error) {
    error = label + ": " + why;
    return false;
}

bool withinLength(const std::string& label, const std::string& text, std::string& error) {
    if (text.size() <= maxNumberLength)
        return true;
    return fail(label,
                "a number of " + std::to_string(text.size()) + " characters is too long (at most " +
                    std::to_string(maxNumberLength) + ")",
                error);
}

// strtod over the whole text: false when anything follows the number
// (an embedded NUL included).
bool readsAsDouble(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && end == text.c_str() + text.size();
}

// A decimal number whose exponent has more digits than isDecimalNumber
// takes: worth its own message, as strtod would silently make it 0.
bool hasLongExponent(const std::string& text) {
    const std::size_t e = text.find_last_of("eE");
    if (e == std::string::npos || !isDecimalNumber(text.substr(0, e)) ||
        text.find_first_of("eE") != e)
        return false;
    std::size_t i = e + 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t digits = text.size() - i;
    return digits > 9 && text.find_first_not_of("0123456789", i) == std::string::npos;
}

std::string notANumber(const std::string& text) {
    return quoted(text) +
           (hasLongExponent(text) ? " has an exponent of more than 9 digits" : " is not a number");
}

} // namespace

bool checkCoordinate(const std::string& label, const std::string& text, std::string& exact,
                     std::string& error) {
    if (!withinLength(label, text, error))
        return false;
    double value = 0.0;
    if (!readsAsDouble(text, value))
        return fail(label, notANumber(text), error);
    // Overflow gives an infinity; underflow toward 0 is a fine value.
    if (!std::isfinite(value))
        return fail(label, quoted(text) + " is not a finite number", error);
    exact = isDecimalNumber(text) ? text : exactDecimal(value);
    return true;
}

bool checkWidth(const std::string& label, const std::string& text, std::string& exact,
                std::string& error) {
    if (!withinLength(label, text, error))
        return false;
    const bool decimal = isDecimalNumber(text);
    double value = 0.0;
    if (!decimal && (hasLongExponent(text) || !readsAsDouble(text, value)))
        return fail(label, notANumber(text), error);
    // A decimal width far below the double range is a deep view, not 0.
    if (decimal)
        value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value))
        return fail(label, quoted(text) + " is not a finite number", error);
    if (decimal ? !isPositiveDecimal(text) : !(value > 0.0))
        return fail(label, "must be greater than 0, not " + quoted(text), error);
    exact = decimal ? text : exactDecimal(value);
    return true;
}

bool checkZoom(const std::string& label, const std::string& text, std::string& exact,
               std::string& error) {
    if (!withinLength(label, text, error))
        return false;
    if (!isDecimalNumber(text))
        return fail(label, notANumber(text), error);
    if (!isPositiveDecimal(text))
        return fail(label, "must be greater than 0, not " + quoted(text), error);
    exact = text;
    return true;
}

std::string quoted(const std::string& text) {
    constexpr std::size_t shown = 40;
    return "'" + (text.size() > shown + 3 ? text.substr(0, shown) + "..." : text) + "'";
}
