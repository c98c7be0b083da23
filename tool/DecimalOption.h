// The numbers of a view as the command line gives them: checked, bounded in length, kept as exact text.
#pragma once

#include <cstddef>
#include <string>

// Longer numbers are refused before anything reads them: 100,000 digits
// already ask for a third of a million bits of reference precision, and a
// bound keeps every check linear and quick whatever arrives.
constexpr std::size_t maxNumberLength = 100000;

// Each check takes the text as given and, when it is acceptable, stores the
// exact decimal text to compute with. A decimal number is kept digit for
// digit; another form that strtod reads (hexadecimal, leading spaces), as
// the renderer has always taken, becomes the exact decimal of its double.
// On failure `error` is one line that starts with `label`, e.g.
// "--center-x: 'abc' is not a number".

// A centre coordinate or a part of the Julia constant: any finite number.
bool checkCoordinate(const std::string& label, const std::string& text, std::string& exact,
                     std::string& error);

// A view width: a finite number above 0, as small as a decimal exponent
// of nine digits writes it.
bool checkWidth(const std::string& label, const std::string& text, std::string& exact,
                std::string& error);

// A zoom (the height spans 4 / Z): a decimal number above 0.
bool checkZoom(const std::string& label, const std::string& text, std::string& exact,
               std::string& error);

// The text in quotes for a message, a long one cut short.
std::string quoted(const std::string& text);
