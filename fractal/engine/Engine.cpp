// The texts of the engines' preparations.
#include "fractal/engine/Engine.h"

// Turns preparation states and stage numbers into fixed texts for display.
const char* preparationText(Preparation state) {
    switch (state) {
    case Preparation::underWay: return "under way";
    case Preparation::ready: return "ready";
    case Preparation::cancelled: return "cancelled";
    case Preparation::badNumber: return "a number of the view is not a decimal number";
    case Preparation::tooLarge: return "the iteration limit needs more memory than allowed";
    case Preparation::tooDeep:
        return "the view is narrower than the deep engine's limit of 1e-100000";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

// Stages other than 0 and 1, even -1 or 3, get the table's name.
const char* preparationStageName(int stage) {
    switch (stage) {
    case 0: return "reference orbit";
    case 1: return "critical orbit";
    default: return "approximation table";
    }
}
