// The processor's vector features as this compiler reads them, with the operating system's part checked too.
#include "fractal/platform/CpuFeatures.h"

#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

#if defined(_M_X64) || defined(_M_IX86) || defined(__x86_64__) || defined(__i386__)
#define FRACTAL_HAS_CPUID 1

struct CpuidResult {
    unsigned a = 0, b = 0, c = 0, d = 0;
};

CpuidResult cpuid(unsigned leaf, unsigned subleaf) {
    CpuidResult r;
#if defined(_MSC_VER) && !defined(__clang__)
    int regs[4];
    __cpuidex(regs, static_cast<int>(leaf), static_cast<int>(subleaf));
    r = CpuidResult{static_cast<unsigned>(regs[0]), static_cast<unsigned>(regs[1]),
                    static_cast<unsigned>(regs[2]), static_cast<unsigned>(regs[3])};
#else
    if (!__get_cpuid_count(leaf, subleaf, &r.a, &r.b, &r.c, &r.d))
        r = CpuidResult{};
#endif
    return r;
}

// The state components the operating system saves (XCR0); only read once
// the processor says the instruction is there and enabled (OSXSAVE).
unsigned long long savedState() {
#if defined(_MSC_VER) && !defined(__clang__)
    return _xgetbv(0);
#else
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
#endif
}

bool bit(unsigned value, int n) { return ((value >> n) & 1u) != 0; }

// AVX: the processor has it, the OS enabled XSAVE and saves the SSE and
// AVX register state (XCR0 bits 1 and 2).
bool avxUsable() {
    const CpuidResult one = cpuid(1, 0);
    if (!bit(one.c, 27) || !bit(one.c, 28))
        return false;
    return (savedState() & 0x6) == 0x6;
}
#endif

} // namespace

bool cpuRunsAvx2() {
#if defined(FRACTAL_HAS_CPUID)
    return cpuid(0, 0).a >= 7 && avxUsable() && bit(cpuid(7, 0).b, 5);
#else
    return false;
#endif
}

bool cpuRunsAvx512() {
#if defined(FRACTAL_HAS_CPUID)
    if (cpuid(0, 0).a < 7 || !avxUsable())
        return false;
    const CpuidResult seven = cpuid(7, 0);
    // F and DQ, and the opmask and upper ZMM state saved (XCR0 bits 5 to 7).
    return bit(seven.b, 16) && bit(seven.b, 17) && (savedState() & 0xe0) == 0xe0;
#else
    return false;
#endif
}

std::string processorName() {
#if defined(FRACTAL_HAS_CPUID)
    if (cpuid(0x80000000u, 0).a >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned k = 0; k < 3; ++k) {
            const CpuidResult r = cpuid(0x80000002u + k, 0);
            const unsigned parts[4] = {r.a, r.b, r.c, r.d};
            for (unsigned p = 0; p < 4; ++p)
                for (unsigned byte = 0; byte < 4; ++byte)
                    brand[16 * k + 4 * p + byte] =
                        static_cast<char>((parts[p] >> (8 * byte)) & 0xff);
        }
        std::string name(brand);
        const auto first = name.find_first_not_of(' ');
        const auto last = name.find_last_not_of(' ');
        if (first != std::string::npos)
            return name.substr(first, last - first + 1);
    }
#endif
    return "unknown processor";
}
