// Minibrots by Newton's method: the period of the one nearest a point, its nucleus and its size, in
// MPFR.
#pragma once

#include "fractal/numbers/FloatExp.h"

#include <atomic>
#include <chrono>
#include <string>

// A complex number as exact decimal text, as views carry their centres.
struct ComplexText {
    std::string re, im;
};

// When a search ends early: its caller cancels it, or its time is up.
// Every thread of one search reads it, every few hundred iterations.
class SearchStop {
public:
    using Clock = std::chrono::steady_clock;
    // No time limit when `seconds` is 0.
    explicit SearchStop(const std::atomic<bool>* cancelFlag = nullptr, double seconds = 0.0);
    bool now() const { return cancelled() || timeIsUp(); }
    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    bool timeIsUp() const { return timed && Clock::now() >= deadline; }
    // The same caller's cancel, with no time limit.
    SearchStop withoutTimeLimit() const { return SearchStop(cancel); }

private:
    const std::atomic<bool>* cancel;
    bool timed;
    Clock::time_point deadline;
};

inline bool stopsNow(const SearchStop* stop) { return stop && stop->now(); }

// The periods a search considers, first and last included.
struct PeriodRange {
    long long first = 1, last = 1;
};

// The period of the minibrot nearest `centre` within `radius` (decimal
// text, above 0), by the ball method: the first n in `periods` at which
// the disc of orbit values z_n(c), |c - centre| <= radius, holds 0 to first
// order (|z_n| < radius |dz_n/dc|). 0 when there is none in the range, or
// when `stop` says so. Computed with `bits` of precision.
long long ballPeriod(const ComplexText& centre, const std::string& radius, PeriodRange periods,
                     long bits, const SearchStop* stop = nullptr);

struct Nucleus {
    ComplexText c;     // where z_p(c) = 0
    int steps = 0;     // Newton's steps taken
    FloatExp lastStep; // the size of the last one
};

// Newton's method on z_p(c) = 0 from `guess`, c <- c - z_p(c) / z_p'(c),
// with `bits` of precision, until a step is smaller than `tolerance`
// (decimal text): true with the nucleus, or false when 64 steps do not get
// there, a step is not a number, or `stop` says so.
bool newtonNucleus(const ComplexText& guess, long long period, const std::string& tolerance,
                   long bits, Nucleus& out, const SearchStop* stop = nullptr);

// The period that a nucleus found by Newton's method for `period` really
// has: Newton's method for p converges to nuclei of p's divisors too. The
// first divisor n of p at which Newton's step for period n, |z_n / z_n'|,
// is below `tolerance`; `period` itself when no smaller one is.
long long truePeriod(const ComplexText& nucleus, long long period, const std::string& tolerance,
                     long bits, const SearchStop* stop = nullptr);

// The size and orientation of the minibrot of period `period` at
// `nucleus`: s = 1 / (beta lambda^2), with lambda_j the product of 2 z_k
// for k = 1 .. j along the nucleus's orbit, lambda = lambda_(p-1) and beta
// = 1 + the sum of 1 / lambda_j for j = 1 .. p - 1. |s| is the size (the
// minibrot is the whole set scaled by about |s|), arg(s) its rotation.
// Zero when `stop` says so.
ComplexExp minibrotSize(const ComplexText& nucleus, long long period, long bits,
                        const SearchStop* stop = nullptr);
