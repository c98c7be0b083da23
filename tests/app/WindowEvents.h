// Button events sent to the test window through the X server, the way a real click arrives.
#pragma once

namespace windowevents {

// Modifier keys held during the event, as the X server reports them.
enum Modifier : unsigned int { shift = 1u << 0, capsLock = 1u << 1, ctrl = 1u << 2, alt = 1u << 3 };

// Sends a press or release of X button `xButton` (numbered from 1; the wheel
// steps are buttons 4 and 5) at window pixel (x, y) to the current GL window
// only, then lets the toolkit deliver it. The shared pointer and keyboard are
// left alone: other test windows on the same display may lie under them.
void sendButton(unsigned int xButton, bool press, unsigned int modifiers, int x, int y);

} // namespace windowevents
