// What to render and where: the output's format from its name.
#include "tool/RenderRequest.h"

const OutputFormat& RenderRequest::outputFormat() const {
    const OutputFormat* format = outputFormatOf(output);
    return format ? *format : streamingFormat();
}

std::string RenderRequest::outputName() const {
    return output == standardOutputName ? "standard output" : output;
}
