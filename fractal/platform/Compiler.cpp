// The compiler's spelling of the spin-wait hint.
#include "fractal/platform/Compiler.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#endif

void spinPause() {
#if defined(_MSC_VER) && !defined(__clang__)
    _mm_pause();
#elif defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
