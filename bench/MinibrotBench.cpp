// How long `n` takes: the search from a public location's centre at several depths, and ten presses
// from the start view.
//
// The views are the public locations' centres seen 1e20, 1e100 and 1e300
// deep (a view 4 / zoom high on a 4:3 window, as the viewer's), and the
// start view with each find followed as the viewer's n follows it: halfway,
// then the minibrot itself, then the next.
#include "fractal/precise/Location.h"
#include "fractal/precise/MinibrotSearch.h"
#include "fractal/precise/MpfrNumber.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

Location readLocation(const char* name) {
    std::ifstream in(std::string(FRACTAL_LOCATIONS_DIR) + "/" + name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Location location;
    std::string error;
    if (!parseLocation(text, location, error))
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return location;
}

// A view `height` high (decimal text) about `centre`, on a 4:3 window.
MinibrotQuery queryOf(const ComplexText& centre, const std::string& height) {
    MinibrotQuery q;
    q.centre = centre;
    MpfrNumber h(64);
    h.set(height);
    const double log2Height = std::log2(std::fabs(toFloatExp(h.get()).mantissa)) +
                              toFloatExp(h.get()).exponent;
    q.height = height;
    mpfr_mul_d(h.get(), h.get(), 4.0 / 3.0, MPFR_RNDN);
    q.width = decimalText(h.get(), 12);
    // As the viewer's: a texel of a 1024-texel grid, 64 bits more.
    q.bits = static_cast<long>(std::ceil(-log2Height)) + 10 + 2 + 64;
    q.lastPeriod = 1000000;
    return q;
}

std::string heightOfZoom(const std::string& zoom) {
    MpfrNumber z(64);
    z.set(zoom);
    mpfr_ui_div(z.get(), 4, z.get(), MPFR_RNDN);
    return decimalText(z.get(), 12);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void atDepths() {
    const char* places[] = {"4e533.txt", "1e1086.txt"};
    const char* zooms[] = {"1e20", "1e100", "1e300"};
    for (const char* name : places) {
        const Location place = readLocation(name);
        for (const char* zoom : zooms) {
            const MinibrotQuery q = queryOf({place.real, place.imag}, heightOfZoom(zoom));
            FoundMinibrot found;
            const auto start = Clock::now();
            const MinibrotOutcome outcome = findMinibrot(q, found);
            std::printf("%-10s centre at zoom %-6s %s: period %7lld, zoom %-12s %.3f s\n", name,
                        zoom, outcome == MinibrotOutcome::found ? "found" : "none", found.period,
                        found.zoom.c_str(), secondsSince(start));
        }
    }
}

// Each press searches from the view as it is: halfway to the find, or the
// whole way when the view is centred on it already.
void tenPresses() {
    ComplexText centre{"-0.5", "0.000001"};
    std::string height = "3";
    const auto start = Clock::now();
    for (int press = 1; press <= 10; ++press) {
        const auto began = Clock::now();
        FoundMinibrot found;
        if (findMinibrot(queryOf(centre, height), found) != MinibrotOutcome::found) {
            std::printf("press %d: no minibrot\n", press);
            return;
        }
        const bool centred = found.nucleus.re == centre.re && found.nucleus.im == centre.im;
        const std::string zoom = centred ? found.zoom : halfwayZoom(height, found.zoom);
        centre = found.nucleus;
        height = heightOfZoom(zoom);
        std::printf("press %2d: period %6lld, zoom %-12s %.3f s\n", press, found.period,
                    zoom.c_str(), secondsSince(began));
    }
    std::printf("ten presses: %.3f s of searching\n", secondsSince(start));
}

} // namespace

int main() {
    atDepths();
    tenPresses();
    return 0;
}
