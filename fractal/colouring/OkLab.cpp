// OKLab from and to linear sRGB with the matrices of Ottosson's 2020 post.
#include "fractal/colouring/OkLab.h"

#include <cmath>

// Converts between linear sRGB and OKLab, and interpolates between two OKLab colours. Both
// directions pass through the same cube-rooted cone responses, and fromOkLab undoes the steps of
// toOkLab in reverse, so the coefficients of the two belong together and cannot be changed on one
// side alone.
OkLab toOkLab(const LinearColour& c) {
    const double r = c.red, g = c.green, b = c.blue;
    // Cone responses (LMS), then a cube root that models their compression.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    // White, (1, 1, 1), has l, m and s of about 1; the first row then sums to 1 and the other two
    // to 0, so greys lie on the lightness axis.
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

LinearColour fromOkLab(const OkLab& c) {
    const double l = c.lightness + 0.3963377774 * c.a + 0.2158037573 * c.b;
    const double m = c.lightness - 0.1055613458 * c.a - 0.0638541728 * c.b;
    const double s = c.lightness - 0.0894841775 * c.a - 1.2914855480 * c.b;
    // Cubing undoes the cube root and, like it, keeps the sign, so negative responses survive the
    // round trip.
    const double l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
    return {static_cast<float>(4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3),
            static_cast<float>(-1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3),
            static_cast<float>(-0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3)};
}

OkLab mixed(const OkLab& from, const OkLab& to, double t) {
    return {from.lightness + (to.lightness - from.lightness) * t, from.a + (to.a - from.a) * t,
            from.b + (to.b - from.b) * t};
}
