// The orbit of one point at full precision, kept as doubles: what every texel of a deep view is measured against.
#pragma once

#include <atomic>
#include <string>
#include <vector>

// Z_0 = 0, Z_{k+1} = Z_k^2 + C for the point C, computed with MPFR and each
// Z_k rounded to double once. It ends where |Z|^2 reaches the bailout or
// after maxIterations + 1 steps, whichever comes first; the last entry is
// the first that escaped (or the last computed).
struct ReferenceOrbit {
    std::vector<double> re, im;

    long long length() const { return static_cast<long long>(re.size()); }
};

// centerX and centerY are exact decimal text, iterated with `precisionBits`
// bits. Returns false, leaving `orbit` empty, when `cancel` becomes true on
// the way (it is read between iterations) or a number does not parse.
bool computeReferenceOrbit(const std::string& centerX, const std::string& centerY,
                           long precisionBits, long long maxIterations, int bailout,
                           ReferenceOrbit& orbit, const std::atomic<bool>* cancel = nullptr);
