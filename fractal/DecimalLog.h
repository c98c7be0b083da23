// The decimal logarithm that iteration limits and smoothed colours are made from.
#pragma once

#include <cmath>

// MinGW takes log10, alone of the functions used here, from the system's
// msvcrt.dll: Microsoft's code on Windows, Wine's own under Wine, where the
// Windows build is tested. Its extended-precision log10, rounded to double,
// is linked into the program, so what the tests ran is what runs. Elsewhere
// the C library's, as everywhere else.
inline double decimalLog(double x) {
#if defined(__MINGW32__)
    return static_cast<double>(std::log10(static_cast<long double>(x)));
#else
    return std::log10(x);
#endif
}
