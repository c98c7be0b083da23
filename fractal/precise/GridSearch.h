// The search over a grid of discs that cover the view, on every core: where the centre's disc gives nothing.
#pragma once

#include "fractal/precise/DiscSearch.h"

// The most prominent find over a `cells` x `cells` grid of discs, each
// about the centre of its cell and covering it (the middle cell, the
// centre's own disc, left out): the shortest period, and of those the
// nearest the view's centre. Each disc's periods go in order, as
// searchDisc takes them; the steps of all the discs go, on every core, in
// the order of their periods, and none past the shortest find so far:
// those could not be chosen. The choice is the same whatever the threads'
// timing. When `stop` ends the search after a find, the best find made by
// then, refined as long as the caller lets it (not the time).
MinibrotOutcome searchGrid(const DiscSettings& settings, int cells, FoundMinibrot& found,
                           MinibrotProgress* progress, const SearchStop& stop);
