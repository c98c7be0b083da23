// fractal-render: a view of the explorer as a PNG file or a zoom video down to it, or its minibrot.
#include "tool/FindMinibrot.h"
#include "tool/Options.h"
#include "tool/RenderToFiles.h"
#include "tool/video/VideoRender.h"

#include <cstdio>

int main(int argc, char** argv) {
    RenderRequest request;
    std::string error;
    switch (parseOptions(argc, argv, request, error)) {
    case ParseOutcome::help: std::fputs(usageText(), stdout); return 0;
    case ParseOutcome::error:
        std::fprintf(stderr, "fractal-render: %s (see --help)\n", error.c_str());
        return 2;
    case ParseOutcome::render: break;
    }
    if (request.findMinibrot)
        return findMinibrotLocation(request);
    return request.video.wanted() ? renderVideo(request) : renderToFiles(request);
}
