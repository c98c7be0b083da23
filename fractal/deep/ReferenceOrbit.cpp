// The orbit of one point at full precision, kept as doubles: what every texel of a deep view is measured against.
#include "fractal/deep/ReferenceOrbit.h"

#include "fractal/platform/Compiler.h"
#include "fractal/numbers/MpfrNumber.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

namespace {

// Below this binary exponent a value is kept in extended range as well.
constexpr long tinyExponent = -1000;

bool isTiny(mpfr_srcptr value) { return !mpfr_zero_p(value) && mpfr_get_exp(value) < tinyExponent; }

// The numbers of the iteration. Each entry goes to the other half of x
// and y, so that one thread may still read entry k while the other writes
// entry k + 1.
struct Registers {
    explicit Registers(long bits)
        : x{MpfrNumber(bits), MpfrNumber(bits)}, y{MpfrNumber(bits), MpfrNumber(bits)}, cx(bits),
          cy(bits), x2(bits), y2(bits), r2(bits), gap(bits) {}
    MpfrNumber x[2], y[2];
    MpfrNumber cx, cy, x2, y2, r2, gap;

    mpfr_ptr xAt(long long k) { return x[k & 1].get(); }
    mpfr_ptr yAt(long long k) { return y[k & 1].get(); }
};

void keep(mpfr_srcptr x, mpfr_srcptr y, ReferenceOrbit& orbit) {
    orbit.values.push_back(mpfr_get_d(x, MPFR_RNDN));
    orbit.values.push_back(mpfr_get_d(y, MPFR_RNDN));
    if (isTiny(x) || isTiny(y))
        orbit.tiny.emplace_back(orbit.last(), ComplexExp{toFloatExp(x), toFloatExp(y)});
}

// Whether entry k escaped; keeps its gap to the bailout if it is near.
// Leaves its squares in x2 and y2, for the next step.
bool escaped(Registers& r, long long k, int bailout, ReferenceOrbit& orbit) {
    mpfr_sqr(r.x2.get(), r.xAt(k), MPFR_RNDN);
    mpfr_sqr(r.y2.get(), r.yAt(k), MPFR_RNDN);
    mpfr_add(r.r2.get(), r.x2.get(), r.y2.get(), MPFR_RNDN);
    mpfr_sub_si(r.gap.get(), r.r2.get(), bailout, MPFR_RNDN);
    const double gap = mpfr_get_d(r.gap.get(), MPFR_RNDN);
    if (std::fabs(gap) < bailout * 0x1p-30)
        orbit.nearBailout.emplace_back(orbit.last(), gap);
    return mpfr_cmp_si(r.r2.get(), bailout) >= 0;
}

// y_{k+1} = 2 x_k y_k + cy, in `product` for scratch.
void nextImaginary(Registers& r, mpfr_ptr product, long long k) {
    mpfr_mul(product, r.xAt(k), r.yAt(k), MPFR_RNDN);
    mpfr_mul_2ui(product, product, 1, MPFR_RNDN);
    mpfr_add(r.yAt(k + 1), product, r.cy.get(), MPFR_RNDN);
}

// Above this precision a step's product x y may run on a thread of its own
// while the calling thread squares x and y. That pays only where handing
// entries across costs less than the product, which depends on the cores
// the scheduler picks: between some virtual processors a cache line takes
// 200-300 ns each way, and a paired step is slower than one alone.
constexpr long pairedBits = 640;

// Steps timed alone and then paired, to see which is faster; the first
// few steps, whose numbers are still short, are not timed. A few thousand
// steps take milliseconds, against the orbit's tenths of seconds.
constexpr long long firstTimedStep = 64;
constexpr long long trialSteps = 4096;

// The share of the time alone that the paired steps must stay under: a
// helper that saves less only takes a core from the texels.
constexpr double pairedShare = 0.9;

// Waits for `done`: spinning for a while, then giving the core away
// between looks. Returns whether it had to give the core away.
constexpr int spinsBeforeYielding = 4096;

template <class Done> bool spinUntil(const Done& done) {
    int spins = 0;
    for (; !done(); ++spins) {
        if (spins < spinsBeforeYielding)
            spinPause();
        else
            std::this_thread::yield();
    }
    return spins >= spinsBeforeYielding;
}

// The imaginary parts of the orbit: computed in line, or by a second
// thread one entry ahead of the real parts. Each product goes to whichever
// thread claims it first, so that a helper that is late only hands its
// work back. The helper is kept only if a trial finds the steps faster with
// it than without. A helper that is late, or keeps the caller waiting long
// (it lost its core mid-product), more than now and then, as on a machine
// whose cores are busy elsewhere, is retired: the caller goes on alone.
class ImaginaryParts {
    using Clock = std::chrono::steady_clock;

public:
    ImaginaryParts(Registers& registers, long bits, bool paired)
        : r(registers), ownProduct(bits), helperProduct(bits), trying(paired) {}
    ~ImaginaryParts() { retire(); }
    ImaginaryParts(const ImaginaryParts&) = delete;
    ImaginaryParts& operator=(const ImaginaryParts&) = delete;

    // x_{k+1} is in place (x_k and y_k are still): y_{k+1} is when this
    // returns.
    void next(long long k) {
        if (!helper.joinable()) {
            // A retired helper may have made this one before it left.
            if (imaginaryDone.load(std::memory_order_acquire) < k + 1)
                nextImaginary(r, ownProduct.get(), k);
            if (trying)
                timeAlone(k);
            return;
        }
        realDone.store(k + 1, std::memory_order_release);
        if (claim(k)) {
            nextImaginary(r, ownProduct.get(), k);
            imaginaryDone.store(k + 1, std::memory_order_release);
            if (pairedFrom >= 0)
                ++missed;
        } else if (spinUntil(
                       [&] { return imaginaryDone.load(std::memory_order_acquire) >= k + 1; })) {
            missed += 8;
        }
        if (pairedFrom < 0) {
            // The helper's thread is still starting: its steps are not
            // the paired steps' to time.
            if (serving.load(std::memory_order_acquire)) {
                pairedFrom = k + 1;
                trialStart = Clock::now();
            } else if (k - helperFrom > 8 * trialSteps) {
                retire(); // no core to be had
            }
            return;
        }
        if (k + 1 == pairedFrom + trialSteps &&
            std::chrono::duration<double>(Clock::now() - trialStart).count() >=
                pairedShare * aloneSeconds)
            retire();
        // More than about one product in eight missed: the helper shares
        // a core, and only takes time from the caller.
        else if (missed > 64 + (k - pairedFrom) / 8)
            retire();
    }

private:
    // Times the steps alone; then starts the helper, from the next product.
    void timeAlone(long long k) {
        if (k + 1 == firstTimedStep) {
            trialStart = Clock::now();
        } else if (k + 1 == firstTimedStep + trialSteps) {
            trying = false;
            aloneSeconds = std::chrono::duration<double>(Clock::now() - trialStart).count();
            // Entries 0 .. k + 1 are in place, and products 0 .. k made.
            helperFrom = k + 1;
            realDone.store(helperFrom, std::memory_order_relaxed);
            claimed.store(helperFrom, std::memory_order_relaxed);
            imaginaryDone.store(helperFrom, std::memory_order_relaxed);
            try {
                helper = std::thread([this] { serve(); });
            } catch (const std::system_error&) {
                // No thread to be had: the caller goes on alone.
            }
        }
    }

    void retire() {
        if (helper.joinable()) {
            stopping.store(true, std::memory_order_release);
            helper.join();
        }
    }

    // Product k (y_{k+1}) for the calling thread, unless the other took it.
    bool claim(long long k) {
        long long unclaimed = k;
        return claimed.compare_exchange_strong(unclaimed, k + 1, std::memory_order_acq_rel);
    }

    void serve() {
        // Waking a virtual processor can take a millisecond, thousands of
        // steps: the products the caller claimed meanwhile are not this
        // thread's to wait for, nor those steps the paired ones to time.
        const long long from = claimed.load(std::memory_order_acquire);
        serving.store(true, std::memory_order_release);
        for (long long k = from;; ++k) {
            // x_k and y_k in place, whoever made y_k.
            spinUntil([&] {
                return (realDone.load(std::memory_order_acquire) >= k &&
                        imaginaryDone.load(std::memory_order_acquire) >= k) ||
                       stopping.load(std::memory_order_acquire);
            });
            if (stopping.load(std::memory_order_acquire))
                break;
            if (claim(k)) {
                nextImaginary(r, helperProduct.get(), k);
                imaginaryDone.store(k + 1, std::memory_order_release);
            }
        }
        // MPFR keeps caches per thread, which would outlive it.
        mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE);
    }

    Registers& r;
    MpfrNumber ownProduct, helperProduct;
    // Entries whose real parts are in place, products claimed, and
    // imaginary parts in place.
    std::atomic<long long> realDone{0}, claimed{0}, imaginaryDone{0};
    std::atomic<bool> stopping{false}, serving{false};
    bool trying; // the steps alone still to be timed
    Clock::time_point trialStart;
    double aloneSeconds = 0.0; // the timed steps alone
    long long helperFrom = 0;  // the step the helper was started at
    long long pairedFrom = -1; // the first step with the helper serving
    long long missed = 0;      // products the helper left to the caller, long waits counted 8
    std::thread helper;
};

void clear(ReferenceOrbit& orbit) { orbit = ReferenceOrbit(); }

} // namespace

ComplexExp ReferenceOrbit::at(long long m) const {
    // Only values under 2^-1001 in magnitude are kept in extended range,
    // and they round to doubles under 2^-1000: an entry whose parts are
    // both above that needs no search (most entries, on most orbits).
    const double x = re(m), y = im(m);
    if (!(std::fabs(x) >= 0x1p-1000 && std::fabs(y) >= 0x1p-1000)) {
        const auto found = std::lower_bound(tiny.begin(), tiny.end(), m,
                                            [](const std::pair<long long, ComplexExp>& entry,
                                               long long index) { return entry.first < index; });
        if (found != tiny.end() && found->first == m)
            return found->second;
    }
    return ComplexExp{FloatExp(x), FloatExp(y)};
}

const double* ReferenceOrbit::bailoutGap(long long m) const {
    const auto found = std::lower_bound(nearBailout.begin(), nearBailout.end(), m,
                                        [](const std::pair<long long, double>& entry,
                                           long long index) { return entry.first < index; });
    return found != nearBailout.end() && found->first == m ? &found->second : nullptr;
}

bool computeReferenceOrbit(const OrbitSeed& seed, long bits, long long maxIterations, int bailout,
                           ReferenceOrbit& orbit, const std::atomic<bool>* cancel,
                           OrbitProgress* progress) {
    clear(orbit);
    Registers r(bits);
    if (!r.x[0].set(seed.startX) || !r.y[0].set(seed.startY) || !r.cx.set(seed.constantX) ||
        !r.cy.set(seed.constantY))
        return false;
    // All at once: growing by doubling could hold twice what the limit needs.
    orbit.values.reserve(2 * static_cast<std::size_t>(maxIterations + 2));
    keep(r.xAt(0), r.yAt(0), orbit);
    mpfr_sqr(r.x2.get(), r.xAt(0), MPFR_RNDN);
    mpfr_sqr(r.y2.get(), r.yAt(0), MPFR_RNDN);
    ImaginaryParts imaginary(r, bits, bits > pairedBits && std::thread::hardware_concurrency() > 1);
    for (long long k = 0; k <= maxIterations; ++k) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            clear(orbit);
            return false;
        }
        if (progress && (k & 1023) == 0)
            progress->iterations.store(k, std::memory_order_relaxed);
        // x2 and y2 hold the squares of entry k: its escape test made them,
        // for this step as well.
        mpfr_sub(r.xAt(k + 1), r.x2.get(), r.y2.get(), MPFR_RNDN);
        mpfr_add(r.xAt(k + 1), r.xAt(k + 1), r.cx.get(), MPFR_RNDN);
        imaginary.next(k);
        keep(r.xAt(k + 1), r.yAt(k + 1), orbit);
        if (escaped(r, k + 1, bailout, orbit))
            break;
    }
    if (progress)
        progress->iterations.store(orbit.length(), std::memory_order_relaxed);
    return true;
}
