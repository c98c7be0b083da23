// --find-minibrot: the search from the request's view, and its location written where asked.
#pragma once

#include "tool/RenderRequest.h"

// Finds the minibrot nearest the view's centre and writes its location to
// request.locationOut (standard output when empty or -), reporting on
// standard error. Returns the process exit status: 0, or 1 when no minibrot
// lies within the view or the file could not be written, in which case no
// file is left behind.
int findMinibrotLocation(const RenderRequest& request);
