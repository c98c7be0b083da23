// A millisecond counter that tests set by hand.
#pragma once

#include <cstdint>

namespace fakeclock {

// Routes the viewer's millisecond counter to the fake one, starting at `ms`.
void install(uint32_t ms);
void set(uint32_t ms);
void advance(uint32_t ms); // wraps modulo 2^32 like the real counter
uint32_t now();
void uninstall();

} // namespace fakeclock
