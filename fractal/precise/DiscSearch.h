// One disc's search for a minibrot, a step at a time: the ball method's next period, then Newton's method and the checks at it.
#pragma once

#include "fractal/precise/MinibrotSearch.h"

#include <string>

// What every disc of one search shares: its query, and Newton's precision
// and first tolerance for it.
struct DiscSettings {
    explicit DiscSettings(const MinibrotQuery& query);
    const MinibrotQuery& query;
    long newtonBits;
    std::string tolerance; // a fraction of the view's height, far below a pixel of it
};

// A nucleus that passed the checks, before its refinement.
struct Candidate {
    ComplexText c;
    long long period = 0;
    ComplexExp size;
    int steps = 0; // Newton's, so far
};

// The periods of a disc in order by the ball method, Newton's method from
// its centre for each, until a nucleus passes. Each period tried is one of
// maxTries; a disc whose centre turns out to be a nucleus that does not
// pass has nothing else to give, and closes.
class DiscSearch {
public:
    DiscSearch(ComplexText centre, std::string radius);

    // Whether the disc may give a further period, from first().
    bool open() const;
    long long first() const { return nextFirst; }
    // The ball method's next period, at most `last`; 0 when the disc has
    // none there (it closes) or `stop` ended the search.
    long long nextPeriod(const DiscSettings& settings, long long last, MinibrotProgress* progress,
                         const SearchStop* stop);
    // Newton's method and the checks at `period`: true with the nucleus
    // that passed (after bulbs, the minibrot they grow on).
    bool tryPeriod(long long period, const DiscSettings& settings, Candidate& passed,
                   MinibrotProgress* progress, const SearchStop* stop);

private:
    ComplexText centre;
    std::string radius;
    long long nextFirst = 1;
    int tries = 0;
    bool closed = false;
};

// The find a candidate makes: its nucleus refined at the precision its own
// size needs, and rounded to the digits that hold it. False when Newton's
// method does not settle there, or `stop` ended the search.
bool refineCandidate(const Candidate& candidate, const DiscSettings& settings, FoundMinibrot& found,
                     const SearchStop* stop);

// The whole search of one disc, the candidate that passes refined: found,
// none, or how `stop` ended it.
MinibrotOutcome searchDisc(DiscSearch& disc, const DiscSettings& settings, FoundMinibrot& found,
                           MinibrotProgress* progress, const SearchStop* stop);

// The outcome of a search that `stop` ended.
MinibrotOutcome stoppedOutcome(const SearchStop& stop);

// `text` / 2^shift, as decimal text.
std::string halvedText(const std::string& text, long shift, long bits);
