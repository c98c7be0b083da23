// A colour style as text: the keys and values that location files, the View text and the command line share.
#pragma once

#include "fractal/colouring/ColourStyle.h"

#include <string>
#include <utility>
#include <vector>

// The keys, each one field of the style (bit k of a field mask is key k):
//   colouring  a colouring's name from the table (a palette mode's name
//              sets nothing here: the caller maps it to its mode)
//   gradient   a built-in gradient's name or a file's path
//   stretch    log or linear
//   density    a number above 0, or auto
//   offset     a number: gradient cycles
//   light      ANGLE,ELEVATION in degrees (elevation above 0, at most 90)
//   interior   #rrggbb
const std::vector<std::string>& styleKeys();
// The key's bit in a field mask, or 0 for a key that is not a style key.
unsigned styleFieldOf(const std::string& key);

// Sets the key's field from its value text; false with a one-line `error`
// ("'density' is ..."), the style unchanged.
bool applyStyleField(const std::string& key, const std::string& value, ColourStyle& style,
                     std::string& error);

// The fields of `fields` copied from one style to another.
void copyStyleFields(const ColourStyle& from, unsigned fields, ColourStyle& to);

// Every field of a style that names a colouring, as key and value text in
// key order, each read back by applyStyleField to the same value; nothing
// for a style that names none.
std::vector<std::pair<std::string, std::string>> styleText(const ColourStyle& style);
