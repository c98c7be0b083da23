// Gradients from files: the format from the file's name, the text read by its reader, errors labelled with the file.
#include "fractal/colouring/GradientFiles.h"

#include "fractal/colouring/GradientText.h"
#include "fractal/platform/BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Turns a gradient's name or a file's path into a Gradient. loadGradient asks the built-in
// gradients first and goes to the disk when none matches; readGradientFile then reads the text
// under a size cap, picks the reader by extension, names the result after the file's stem and puts
// the path into any error. parseGradient is the step without file access, so text from elsewhere
// meets the same size limit.
std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return s;
}

// The last part of the path, after either kind of separator.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string extensionOf(const std::string& path) {
    const std::string name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    // The last dot counts, even a leading one: "a.old.KFR" and ".kfr" both give "kfr".
    return dot == std::string::npos ? "" : lowerCase(name.substr(dot + 1));
}

std::string stemOf(const std::string& path) {
    const std::string name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    // Unlike in extensionOf, a leading dot starts no extension, so ".kfr" keeps its whole name as
    // its stem instead of an empty one.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// "line N: what" becomes "PATH:N: what"; an error of no line "PATH: what".
std::string labelled(const std::string& path, const std::string& error) {
    const std::string prefix = "line ";
    const std::size_t colon = error.find(':');
    if (error.rfind(prefix, 0) == 0 && colon != std::string::npos)
        return path + ":" + error.substr(prefix.size(), colon - prefix.size()) +
               error.substr(colon);
    return path + ": " + error;
}

} // namespace

const GradientFormat& gradientFormatOf(const std::string& path) {
    const std::string extension = extensionOf(path);
    const std::vector<const GradientFormat*>& formats = gradientFormats();
    // The first match wins and a null extension matches everything, so that format has to stay
    // behind the others in the list.
    for (const GradientFormat* format : formats)
        if (!format->extension || extension == format->extension)
            return *format;
    return *formats.back();
}

bool parseGradient(const std::string& text, const GradientFormat& format, const std::string& name,
                   Gradient& out, std::string& error) {
    if (text.size() > maxGradientTextBytes) {
        error = "larger than " + std::to_string(maxGradientTextBytes >> 20) + " MiB";
        return false;
    }
    return format.read(text, name, out, error);
}

bool readGradientFile(const std::string& path, Gradient& out, std::string& error) {
    std::string text, why;
    if (!readBounded(path, maxGradientTextBytes, text, why)) {
        error = path + ": cannot read: " + why;
        return false;
    }
    if (!parseGradient(text, gradientFormatOf(path), stemOf(path), out, why)) {
        error = labelled(path, why);
        return false;
    }
    return true;
}

bool loadGradient(const std::string& nameOrPath, Gradient& out, std::string& error) {
    // A built-in gradient wins over a file of the same name; such a file is reached by a path such
    // as "./name".
    return builtinGradient(nameOrPath, out) || readGradientFile(nameOrPath, out, error);
}
