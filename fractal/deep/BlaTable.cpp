// Bilinear approximations of runs of reference steps: how a deep texel takes many iterations at once.
#include "fractal/deep/BlaTable.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace {

// A linear step's relative error bound: z^2 must stay below this share of
// 2 Z z, where it is lost in the rounding of doubles anyway.
const FloatExp epsilon(1.0, -53);

// Fewer first-level runs than this a thread are not worth its start.
constexpr std::size_t minRunsPerThread = 4096;

// A run while it is built, in extended range throughout.
struct Run {
    ComplexExp a, b;
    FloatExp r;
};

FloatExp magnitude(const ComplexExp& z) { return sqrtExp(z.norm()); }

FloatExp nonNegative(FloatExp value) { return value.mantissa > 0.0 ? value : FloatExp(); }

FloatExp smaller(FloatExp x, FloatExp y) { return y < x ? y : x; }

// The single step m -> m + 1.
Run singleStep(const ReferenceOrbit& orbit, long long m, bool mandelbrot, FloatExp cMax,
               double nearBailout) {
    const ComplexExp z = orbit.at(m);
    Run step{ComplexExp{z.re * 2.0, z.im * 2.0},
             ComplexExp{FloatExp(mandelbrot ? 1.0 : 0.0), FloatExp()}, FloatExp()};
    const double landing = orbit.re(m + 1) * orbit.re(m + 1) + orbit.im(m + 1) * orbit.im(m + 1);
    const FloatExp a = magnitude(step.a);
    // A texel may escape where the reference comes near the bailout: such a
    // step is never inside a run, so the escape is seen where it happens.
    if (a.isZero() || !(landing < nearBailout))
        return step;
    step.r = mandelbrot ? nonNegative(epsilon * a - cMax / a) : epsilon * a;
    return step;
}

// x, then y.
Run merged(const Run& x, const Run& y, FloatExp cMax) {
    const FloatExp ax = magnitude(x.a);
    Run run{y.a * x.a, y.a * x.b + y.b, FloatExp()};
    if (!ax.isZero())
        run.r = nonNegative(smaller(x.r, (y.r - magnitude(x.b) * cMax) / ax));
    return run;
}

// Re and im of a complex number over one shared exponent.
void split(const ComplexExp& z, double& re, double& im, std::int32_t& exponent) {
    exponent = z.sharedExponent();
    re = z.re.scaledBy(-exponent);
    im = z.im.scaledBy(-exponent);
}

BlaRun stored(const Run& run) {
    BlaRun s;
    split(run.a, s.ar, s.ai, s.ae);
    split(run.b, s.br, s.bi, s.be);
    s.radius = run.r.mantissa;
    s.re = run.r.exponent;
    const FloatExp r2 = run.r * run.r;
    s.squaredMantissa = r2.mantissa;
    s.squaredExponent = r2.exponent;
    return s;
}

Run unstored(const BlaRun& s) { return Run{s.a(), s.b(), s.r()}; }

} // namespace

namespace {

// The first level's runs of `length` steps, entries first .. end - 1.
bool firstLevelRuns(const ReferenceOrbit& orbit, bool mandelbrot, FloatExp cMax, double nearBailout,
                    long long start, long long length, std::size_t first, std::size_t end,
                    const std::atomic<bool>* cancel, std::vector<BlaRun>& level) {
    for (std::size_t i = first; i < end; ++i) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        const long long m = start + static_cast<long long>(i) * length;
        Run run = singleStep(orbit, m, mandelbrot, cMax, nearBailout);
        for (long long k = 1; k < length; ++k)
            run = merged(run, singleStep(orbit, m + k, mandelbrot, cMax, nearBailout), cMax);
        level[i] = stored(run);
    }
    return true;
}

} // namespace

bool BlaTable::build(const ReferenceOrbit& orbit, bool mandelbrot, FloatExp cMax, int bailout,
                     long long start, const std::atomic<bool>* cancel, int threads) {
    table.clear();
    radii2.clear();
    first = start;
    const long long steps = orbit.last() - start;
    const long long length = 1LL << firstLevel;
    if (steps < length)
        return true;
    const double nearBailout = bailout * (1.0 - std::ldexp(1.0, -30));
    // The first level is nearly all of the work, and its runs are each of
    // a few orbit entries alone: threads share it in ranges, with the same
    // runs as one thread makes.
    const std::size_t entries = static_cast<std::size_t>(steps / length);
    std::vector<BlaRun> level(entries);
    const std::size_t parts =
        std::clamp<std::size_t>(static_cast<std::size_t>(threads < 1 ? 1 : threads), 1,
                                std::max<std::size_t>(1, entries / minRunsPerThread));
    std::vector<char> finished(parts, 0);
    const auto part = [&](std::size_t k) {
        finished[k] = firstLevelRuns(orbit, mandelbrot, cMax, nearBailout, start, length,
                                     entries * k / parts, entries * (k + 1) / parts, cancel, level);
    };
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        for (; started < parts; ++started)
            helpers.emplace_back(part, started);
    } catch (const std::system_error&) {
        // No thread to spare: this one takes the parts not started.
    }
    for (std::size_t k = started; k < parts; ++k)
        part(k);
    part(0);
    for (std::thread& helper : helpers)
        helper.join();
    if (std::find(finished.begin(), finished.end(), 0) != finished.end())
        return false;
    table.push_back(std::move(level));
    while (table.back().size() >= 2) {
        const std::vector<BlaRun>& below = table.back();
        std::vector<BlaRun> above;
        above.reserve(below.size() / 2);
        for (std::size_t i = 0; i + 1 < below.size(); i += 2)
            above.push_back(stored(merged(unstored(below[i]), unstored(below[i + 1]), cMax)));
        table.push_back(std::move(above));
    }
    for (const std::vector<BlaRun>& runs : table) {
        std::vector<double> r(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i)
            r[i] = runs[i].radius2();
        radii2.push_back(std::move(r));
    }
    return true;
}

BlaArrays BlaTable::arrays() const {
    BlaArrays a;
    a.start = first;
    a.levels = std::min(levels(), BlaArrays::maxLevels);
    for (int k = 0; k < a.levels; ++k) {
        const std::size_t i = static_cast<std::size_t>(k);
        a.radius2[k] = radii2[i].data();
        a.runs[k] = table[i].data();
        a.count[k] = static_cast<long long>(table[i].size());
    }
    return a;
}

std::size_t BlaTable::bytes() const {
    std::size_t total = 0;
    for (const std::vector<BlaRun>& level : table)
        total += level.capacity() * sizeof(BlaRun);
    for (const std::vector<double>& level : radii2)
        total += level.capacity() * sizeof(double);
    return total;
}
