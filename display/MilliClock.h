// The millisecond counter behind the frame clock, and a way for tests to drive it.
#pragma once

#include <cstdint>

// Milliseconds from a fixed origin as an unsigned 32-bit count that wraps
// modulo 2^32; only differences of two readings mean anything. On Windows
// this is the multimedia timer, elsewhere a monotonic clock.
uint32_t millisecondCount();

// Replaces the counter's source; nullptr restores the system counter.
using MillisecondSource = uint32_t (*)();
void setMillisecondSource(MillisecondSource source);

// The time from `since` to `now` in seconds. The difference is taken modulo
// 2^32 and read as signed, so a wrap between the readings does no harm.
inline double secondsBetween(uint32_t since, uint32_t now) {
    return static_cast<int32_t>(now - since) * 0.001;
}
