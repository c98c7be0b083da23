// The image formats a render may write: the table, and a name's format by its extension.
#include "tool/OutputFormats.h"

#include "snapshot/ExrFile.h"
#include "tool/RenderRequest.h"

#include <cctype>
#include <stdexcept>

namespace {

bool alwaysSupported() { return true; }

// The name's extension, lower case, without the dot; empty without one.
std::string extensionOf(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = name.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The formats' names joined as a list is read: "X nor Y", "X, Y nor Z".
std::string joined(std::string (*nameOf)(const OutputFormat&), const char* last) {
    const std::vector<OutputFormat>& formats = outputFormats();
    std::string list;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (i > 0)
            list += i + 1 == formats.size() ? last : ", ";
        list += nameOf(formats[i]);
    }
    return list;
}

} // namespace

const std::vector<OutputFormat>& outputFormats() {
    // An EXR is written by seeking back to its line offsets, so it needs a
    // file; a PNG goes out front to back.
    // clang-format off
    static const std::vector<OutputFormat> formats = {
        // extension name   article supported        depth  channels indexes streams
        {"png",      "PNG", "a",    alwaysSupported, true,  false,   true,   true},
        {"exr",      "EXR", "an",   exrSupported,    false, true,    false,  false},
    };
    // clang-format on
    return formats;
}

const OutputFormat* outputFormatOf(const std::string& name) {
    if (name == standardOutputName)
        return &streamingFormat();
    const std::string extension = extensionOf(name);
    for (const OutputFormat& format : outputFormats())
        if (extension == format.extension)
            return &format;
    return nullptr;
}

const OutputFormat& streamingFormat() { return formatTaking(&OutputFormat::streams); }

const OutputFormat& formatTaking(bool OutputFormat::*option) {
    for (const OutputFormat& format : outputFormats())
        if (format.*option)
            return format;
    throw std::logic_error("no output format takes the option");
}

std::string aFileOf(const OutputFormat& format) {
    return std::string(format.article) + " ." + format.extension;
}

std::string aKindOf(const OutputFormat& format) {
    return std::string(format.article) + " " + format.name;
}

std::string fileNamedFor(const OutputFormat& format) {
    return std::string("FILE.") + format.extension;
}

std::string neitherFormat() { return "neither " + joined(aFileOf, " nor "); }

std::string everyFormatsFile() { return joined(fileNamedFor, ", "); }
