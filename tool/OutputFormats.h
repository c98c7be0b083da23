// The image formats a render may write, a row each: the names that ask for one, how messages name it, the options it takes.
#pragma once

#include <string>
#include <vector>

// The command line's view of a format; the renderer's writer of each is
// found by its extension (tool/ImageWriters.h).
struct OutputFormat {
    const char* extension; // of the names that ask for it, in any case, without the dot
    const char* name;      // its files as messages call them: "PNG"
    const char* article;   // "a" or "an", as both "a .png" and "a PNG" read
    bool (*supported)();   // whether this build writes it
    bool takesPngDepth;
    bool takesExrChannels;
    bool takesIndexes; // an index dump beside it (of 8 bits, one sample a pixel)
    // Written front to back, so that standard output, a device or a FIFO
    // may take it; the first such format is what they take.
    bool streams;
};

// Every format, in the order messages list them.
const std::vector<OutputFormat>& outputFormats();

// The format an output's name asks for by its extension; standard output
// ("-") takes the streaming format. Null for a name that asks for none.
const OutputFormat* outputFormatOf(const std::string& name);
// What standard output, a device or a FIFO takes, whatever its name.
const OutputFormat& streamingFormat();
// The first format that takes an option, as messages about it name it:
// formatTaking(&OutputFormat::takesExrChannels).
const OutputFormat& formatTaking(bool OutputFormat::*option);

// How messages name a format: "a .png" (a file by its name), "a PNG" (its
// kind), "FILE.png" (the name to give).
std::string aFileOf(const OutputFormat& format);
std::string aKindOf(const OutputFormat& format);
std::string fileNamedFor(const OutputFormat& format);
// "neither a .png nor an .exr" and "FILE.png, FILE.exr": every format.
std::string neitherFormat();
std::string everyFormatsFile();
