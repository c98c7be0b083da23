// Elapsed seconds on the steady clock, for the timing of renders and builds.
#pragma once

#include <chrono>

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
