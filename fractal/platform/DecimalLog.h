// The decimal logarithm that iteration limits and smoothed colours are made from.
#pragma once

#include <cmath>

// glibc's log10: x = 2^k m with m in [sqrt(2)/2, sqrt(2)), then
// k log10(2) + ln(m) / ln(10) with log10(2) in two parts, over the C
// runtime's natural logarithm. Given glibc's log it gives glibc's log10 to
// the bit (a test holds it to that).
double log10OverLog(double x);

// MinGW takes log10, alone of the functions used here, from the system's
// msvcrt.dll: Microsoft's code on Windows, Wine's own under Wine, where the
// Windows build is tested; its own long double log10 runs on the x87 unit.
// There it is glibc's formula over MinGW's natural logarithm, code linked
// into the program, which differs from glibc's log in the last bit for a few
// arguments only. Elsewhere the C library's.
inline double decimalLog(double x) {
#if defined(__MINGW32__)
    return log10OverLog(x);
#else
    return std::log10(x);
#endif
}
