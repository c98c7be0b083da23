// A colour written #rrggbb, as gradient files and the style's interior colour give it.
#pragma once

#include <string_view>

// The three bytes of "#rrggbb" (either case); false for any other text.
bool parseHexColour(std::string_view text, unsigned char rgb[3]);
