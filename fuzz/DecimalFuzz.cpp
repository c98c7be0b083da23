// Fuzzes the test that guards every exact number of a view: whatever it calls decimal, strtod and MPFR read whole, with the sign it claims.
#include "fractal/precise/Location.h"
#include "fractal/numbers/MpfrNumber.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool decimal = isDecimalNumber(text);
    const bool positive = isPositiveDecimal(text);
    require(decimal || !positive, "a positive decimal is a decimal", text);
    if (!decimal)
        return 0;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    require(end == text.c_str() + text.size(), "strtod reads a decimal to its end", text);
    MpfrNumber value(64);
    require(value.set(text), "MPFR reads a decimal", text);
    // A value below MPFR's range reads as 0, whatever its digits.
    require(positive ? mpfr_sgn(value.get()) >= 0 : mpfr_sgn(value.get()) <= 0,
            "a decimal is above 0 exactly when it says so", text);
    return 0;
}
