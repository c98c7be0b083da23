// What a deep reference may allocate: refusals before the first byte, and never more than the request's estimate.
#include "fractal/deep/DeepReference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of this test program passes through here, so that a test
// can see what a call allocated: in all, and at most at once.
namespace {

std::atomic<long long> liveBytes{0}, peakBytes{0}, allocatedBytes{0};

// Each block carries its size in front, aligned for any type.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    char* block = static_cast<char*>(std::malloc(size + header));
    if (block == nullptr)
        throw std::bad_alloc();
    *reinterpret_cast<std::size_t*>(block) = size;
    const long long bytes = static_cast<long long>(size);
    allocatedBytes += bytes;
    const long long live = liveBytes += bytes;
    long long peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + header;
}

void release(void* p) {
    if (p == nullptr)
        return;
    char* block = static_cast<char*>(p) - header;
    liveBytes -= static_cast<long long>(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

// What one call allocated: in all, and its highest use above what was live
// before it.
struct Allocations {
    long long total, peak;
};

template <typename Call> Allocations allocationsOf(Call call) {
    const long long before = liveBytes.load();
    peakBytes = before;
    const long long allocatedBefore = allocatedBytes.load();
    call();
    return Allocations{allocatedBytes.load() - allocatedBefore, peakBytes.load() - before};
}

// Orbits that never escape, so that they run to the limit: the Mandelbrot
// set's 2-cycle about -1, and the basilica's centre 0, whose critical orbit
// is the same 2-cycle.
DeepRequest deepRequest(long long limit, bool julia) {
    DeepRequest request;
    request.view.centerX = julia ? "0" : "-1";
    request.view.centerY = "0";
    request.view.viewWidth = "4e-30";
    request.view.juliaMode = julia;
    request.view.juliaX = "-1";
    request.view.juliaY = "0";
    request.grid = GridSize{64, 64};
    request.maxIterations = limit;
    return request;
}

TEST(DeepMemory, HugeLimitIsRefusedBeforeAnythingIsAllocated) {
    for (const bool julia : {false, true}) {
        const DeepRequest request = deepRequest(maxIterationLimit, julia);
        const std::size_t memoryLimit = std::size_t{1} << 20;
        std::shared_ptr<const DeepReference> reference;
        Preparation status = Preparation::ready;
        const Allocations a = allocationsOf([&] {
            status = DeepReference::build(request, reference, nullptr, nullptr, memoryLimit);
        });
        EXPECT_EQ(status, Preparation::tooLarge) << "julia " << julia;
        EXPECT_FALSE(reference) << "julia " << julia;
        EXPECT_EQ(a.total, 0) << "julia " << julia;
        // The default limit refuses the largest limit as well.
        EXPECT_EQ(DeepReference::build(request, reference), Preparation::tooLarge)
            << "julia " << julia;
    }
}

// The estimate is the contract the memory limit relies on: a request that
// fits it exactly is built, and what it holds stays within it, also while
// it is built.
TEST(DeepMemory, BuildStaysWithinItsEstimate) {
    for (const bool julia : {false, true}) {
        const DeepRequest request = deepRequest(50000, julia);
        const std::size_t needed = deepBytesNeeded(request);
        std::shared_ptr<const DeepReference> reference;
        EXPECT_EQ(DeepReference::build(request, reference, nullptr, nullptr, needed - 1),
                  Preparation::tooLarge)
            << "julia " << julia;
        Preparation status = Preparation::tooLarge;
        const Allocations a = allocationsOf(
            [&] { status = DeepReference::build(request, reference, nullptr, nullptr, needed); });
        ASSERT_EQ(status, Preparation::ready) << "julia " << julia;
        ASSERT_EQ(reference->first().orbit.length(), request.maxIterations + 2)
            << "julia " << julia;
        EXPECT_LE(reference->bytes(), needed) << "julia " << julia;
        EXPECT_LE(a.peak, static_cast<long long>(needed)) << "julia " << julia;
    }
}

} // namespace
