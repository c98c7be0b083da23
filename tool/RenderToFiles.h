// One render from request to finished files.
#pragma once

#include "fractal/deep/DeepReference.h"
#include "tool/Progress.h"
#include "tool/RenderRequest.h"

#include <memory>
#include <string>

// Orbits a deep render may take instead of computing its own; null: none.
using SharedOrbits = std::shared_ptr<const DeepReference>;

// Renders `request` to its PNG (and index dump), reporting failures and the
// elapsed time on standard error. Returns the process exit status: 0, or 1
// when anything failed, in which case no output file is left behind.
int renderToFiles(const RenderRequest& request);

// The same without the report: false with a one-line `error`, and no
// output file left behind. A deep view takes its orbits from `orbits` where
// it can. `engineName`, if given, receives the threads and engine that drew.
bool renderImageFiles(const RenderRequest& request, const SharedOrbits& orbits,
                      Progress& progress, std::string& error, std::string* engineName = nullptr);
