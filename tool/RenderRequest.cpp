// What to render and where: the output's kind from its name.
#include "tool/RenderRequest.h"

#include <cctype>

namespace {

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

} // namespace

OutputKind outputKindOf(const std::string& name) {
    if (name == standardOutputName)
        return OutputKind::png;
    const std::string extension = extensionOf(name);
    if (extension == "png")
        return OutputKind::png;
    if (extension == "exr")
        return OutputKind::exr;
    return OutputKind::unknown;
}

bool RenderRequest::exrOutput() const { return outputKindOf(output) == OutputKind::exr; }

std::string RenderRequest::outputName() const {
    return output == standardOutputName ? "standard output" : output;
}
