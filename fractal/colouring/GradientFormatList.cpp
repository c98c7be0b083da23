// The one list of gradient file formats: the order the help names them in, the format of every other file last.
#include "fractal/colouring/GradientFiles.h"

// Each is defined beside its reader. They are listed here, not registered
// from their files, since the linker leaves out of a program any object of
// a static library that nothing refers to.
extern const GradientFormat gimpGradientFormat, gimpPaletteFormat, kfrColoursFormat, stopListFormat;

const std::vector<const GradientFormat*>& gradientFormats() {
    static const std::vector<const GradientFormat*> formats = {
        &gimpGradientFormat,
        &gimpPaletteFormat,
        &kfrColoursFormat,
        &stopListFormat,
    };
    return formats;
}
