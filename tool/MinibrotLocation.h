// A minibrot search from a render request's view, and the location file that frames what it finds.
#pragma once

#include "fractal/precise/Location.h"
#include "fractal/precise/MinibrotSearch.h"
#include "tool/RenderRequest.h"

#include <string>

// The view as the search takes it: the plane the image would show, its
// height following the image's aspect, at the precision its render would
// use, trying periods well past its own iteration limit.
MinibrotQuery minibrotQuery(const RenderRequest& request);

// The location that frames `found` (a frame 4 |s| high) with the request's
// mode and palette, and an iteration limit that shows it whole: at least
// that of the request's view and that of the minibrot's own depth.
Location minibrotLocation(const FoundMinibrot& found, const RenderRequest& request);

// The file's comment: the minibrot's period, size and rotation, and the view
// it was found from.
std::string minibrotComment(const FoundMinibrot& found, const RenderRequest& request);
