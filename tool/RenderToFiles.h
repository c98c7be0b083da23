// One render from request to finished files.
#pragma once

#include "tool/RenderRequest.h"

// Renders `request` to its PNG (and index dump), reporting failures and the
// elapsed time on standard error. Returns the process exit status: 0, or 1
// when anything failed, in which case no output file is left behind.
int renderToFiles(const RenderRequest& request);
