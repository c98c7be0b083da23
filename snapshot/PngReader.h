// Reads back a PNG file the program wrote (a zoom video's keyframe) as 8-bit RGB with its texts.
#pragma once

#include "fractal/Image.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Key and text of each text entry (tEXt, zTXt and iTXt alike), in file order.
using PngTexts = std::vector<std::pair<std::string, std::string>>;

// The text of the first entry with this key, or null.
const std::string* findPngText(const PngTexts& texts, const std::string& key);

// Reads the PNG file at `path` into `image` and its text entries into
// `texts`. Whatever the file holds comes back as 8-bit RGB (rgb8): a palette is expanded, grey becomes RGB, 16-bit samples
// keep their high byte, and alpha (or a transparent colour) is dropped, not
// composited over anything. An image of more than `maxPixels` pixels is
// refused from its header, before memory is taken for its pixels, so that a
// corrupt or hostile header cannot make it take gigabytes; so is any chunk
// but the image data longer than 8 MB, from its length.
//
// On failure `image` and `texts` are left as they were and `error` is one line: the path,
// ": " and why, control characters in either made '?'. libpng never prints
// anything, nor ends the program.
bool readPng(const std::string& path, Image& image, PngTexts& texts, std::string& error,
             std::uint64_t maxPixels);

// The text entries of the file at `path` without decoding its pixels, for
// checking a keyframe's View text cheaply. Only the entries before the image
// data are seen, which are all of them in the files writeRgbPng writes; an
// entry another program put after the image data is missed. Fails as
// readPng does, except that damage within or after the image data goes
// unnoticed.
bool readPngTexts(const std::string& path, PngTexts& texts, std::string& error);
