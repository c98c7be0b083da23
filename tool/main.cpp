// fractal-render: renders one view of the explorer to a PNG file, or a zoom video down to it, without a window.
#include "tool/Options.h"
#include "tool/RenderToFiles.h"
#include "tool/video/VideoRender.h"

#include <cstdio>

int main(int argc, char** argv) {
    RenderRequest request;
    std::string error;
    switch (parseOptions(argc, argv, request, error)) {
    case ParseOutcome::help:
        std::fputs(usageText(), stdout);
        return 0;
    case ParseOutcome::error:
        std::fprintf(stderr, "fractal-render: %s (see --help)\n", error.c_str());
        return 2;
    case ParseOutcome::render:
        break;
    }
    return request.video.wanted() ? renderVideo(request) : renderToFiles(request);
}
