// The system millisecond counter, replaceable by tests.
#include "display/MilliClock.h"

#ifdef _WIN32
#include <windows.h>
#include <mmsystem.h>
#else
#include <chrono>
#endif

namespace {

uint32_t systemMilliseconds() {
#ifdef _WIN32
    return timeGetTime();
#else
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms)); // wraps modulo 2^32
#endif
}

// Each reading goes through this one process-wide pointer, so a swapped source takes effect at the
// next call. It is never null, because setMillisecondSource turns null into systemMilliseconds,
// and millisecondCount can call it unchecked.
MillisecondSource currentSource = systemMilliseconds;

} // namespace

uint32_t millisecondCount() { return currentSource(); }

void setMillisecondSource(MillisecondSource source) {
    currentSource = source ? source : systemMilliseconds;
}
