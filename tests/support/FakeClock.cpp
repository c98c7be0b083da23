// A millisecond counter that tests set by hand.
#include "tests/support/FakeClock.h"

#include "display/MilliClock.h"

namespace fakeclock {
namespace {
uint32_t current = 0;
uint32_t read() { return current; }
} // namespace

void install(uint32_t ms) {
    current = ms;
    setMillisecondSource(read);
}
void set(uint32_t ms) { current = ms; }
void advance(uint32_t ms) { current += ms; }
uint32_t now() { return current; }
void uninstall() { setMillisecondSource(nullptr); }

} // namespace fakeclock
