// The processor's vector features, read with the operating system's part, against the compiler's own reading.
#include "fractal/platform/CpuFeatures.h"

#include <gtest/gtest.h>

namespace {

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// GCC's own reading, which also checks what the operating system saves,
// must agree on this machine, whatever it has.
TEST(CpuFeatures, AgreeWithTheCompilersReading) {
    EXPECT_EQ(cpuRunsAvx2(), static_cast<bool>(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(cpuRunsAvx512(),
              __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"));
}
#endif

} // namespace
