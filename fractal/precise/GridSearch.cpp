// The search over a grid of discs that cover the view, on every core.
#include "fractal/precise/GridSearch.h"

#include "fractal/numbers/MpfrNumber.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <queue>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct GridPoint {
    double dx, dy; // from the view's centre, in widths and heights
};

// The cells' centres, the nearest the view's centre first.
std::vector<GridPoint> gridPoints(int gridCells) {
    std::vector<GridPoint> points;
    for (int i = 0; i < gridCells; ++i)
        for (int j = 0; j < gridCells; ++j) {
            const double dx = (i + 0.5) / gridCells - 0.5, dy = (j + 0.5) / gridCells - 0.5;
            if (dx != 0.0 || dy != 0.0)
                points.push_back(GridPoint{dx, dy});
        }
    std::stable_sort(points.begin(), points.end(), [](const GridPoint& a, const GridPoint& b) {
        return a.dx * a.dx + a.dy * a.dy < b.dx * b.dx + b.dy * b.dy;
    });
    return points;
}

// Half a cell's diagonal, as decimal text: the disc about a cell's centre
// that covers it.
std::string cellRadius(const MinibrotQuery& q, int gridCells) {
    MpfrNumber w(64), h(64);
    w.set(q.width);
    h.set(q.height);
    mpfr_hypot(w.get(), w.get(), h.get(), MPFR_RNDN);
    mpfr_div_si(w.get(), w.get(), 2 * gridCells, MPFR_RNDN);
    return decimalText(w.get(), 12);
}

// centre + (dx width, dy height) of the view.
ComplexText offsetPoint(const MinibrotQuery& q, double dx, double dy) {
    MpfrNumber x(q.bits), y(q.bits), e(q.bits);
    x.set(q.centre.re);
    e.set(q.width);
    mpfr_mul_d(e.get(), e.get(), dx, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), e.get(), MPFR_RNDN);
    y.set(q.centre.im);
    e.set(q.height);
    mpfr_mul_d(e.get(), e.get(), dy, MPFR_RNDN);
    mpfr_add(y.get(), y.get(), e.get(), MPFR_RNDN);
    return ComplexText{decimalText(x.get()), decimalText(y.get())};
}

// Distance from the view's centre, in heights, for choosing between finds.
double heightsFromCentre(const ComplexText& c, const MinibrotQuery& q) {
    MpfrNumber a(q.bits), b(q.bits), h(64);
    a.set(c.re);
    b.set(q.centre.re);
    mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
    const FloatExp dx = toFloatExp(a.get());
    a.set(c.im);
    b.set(q.centre.im);
    mpfr_sub(a.get(), a.get(), b.get(), MPFR_RNDN);
    const FloatExp dy = toFloatExp(a.get());
    h.set(q.height);
    const FloatExp height = toFloatExp(h.get());
    return std::hypot((dx / height).toDouble(), (dy / height).toDouble());
}

// A disc's next step: the ball method from `key` (its next first period),
// or Newton's method and the checks at the period `key`.
struct Step {
    long long key;
    std::size_t disc;
    bool ball;
};

// The lowest period first, and of equal periods the nearer disc: the order
// in which one thread would take them.
struct Later {
    bool operator()(const Step& a, const Step& b) const {
        return a.key != b.key ? a.key > b.key : a.disc > b.disc;
    }
};

class GridSearch {
public:
    GridSearch(const DiscSettings& settings, int cells, MinibrotProgress* progress,
               const SearchStop& stop);
    // Every disc's steps on every core, until none is worth taking.
    void run();
    // The discs' candidates, best first.
    std::vector<Candidate> ranked() const;

private:
    void work();
    // The next step worth taking, waiting while the steps under way may
    // add one; false when none is left or the search is stopped.
    bool take(Step& step);
    void perform(const Step& step);
    void done(const Step& step, long long period, const std::optional<Candidate>& passed);

    const DiscSettings& settings;
    MinibrotProgress* progress;
    const SearchStop& stop;
    std::vector<DiscSearch> discs;
    std::vector<std::optional<Candidate>> candidates;
    std::mutex guard; // over the queue, the counts and the candidates
    std::condition_variable changed;
    std::priority_queue<Step, std::vector<Step>, Later> steps;
    int underWay = 0;
    long long shortest; // the shortest period passed so far; nothing longer can be chosen
};

GridSearch::GridSearch(const DiscSettings& discSettings, int cells, MinibrotProgress* watched,
                       const SearchStop& searchStop)
    : settings(discSettings), progress(watched), stop(searchStop),
      shortest(discSettings.query.lastPeriod) {
    const std::string radius = cellRadius(settings.query, cells);
    for (const GridPoint& cell : gridPoints(cells)) {
        discs.emplace_back(offsetPoint(settings.query, cell.dx, cell.dy), radius);
        steps.push(Step{1, discs.size() - 1, true});
    }
    candidates.resize(discs.size());
}

void GridSearch::run() {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const std::size_t threads = std::min<std::size_t>(cores, discs.size());
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < threads)
            helpers.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads: the ones that started share the steps.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

bool GridSearch::take(Step& step) {
    std::unique_lock<std::mutex> lock(guard);
    for (;;) {
        if (stop.now())
            return false;
        // A disc whose next step lies past the shortest find is done.
        while (!steps.empty() && steps.top().key > shortest)
            steps.pop();
        if (!steps.empty()) {
            step = steps.top();
            steps.pop();
            ++underWay;
            return true;
        }
        if (underWay == 0)
            return false;
        changed.wait(lock);
    }
}

void GridSearch::work() {
    Step step;
    while (take(step))
        perform(step);
    changed.notify_all();
}

void GridSearch::perform(const Step& step) {
    DiscSearch& disc = discs[step.disc];
    if (step.ball) {
        long long last;
        {
            std::lock_guard<std::mutex> lock(guard);
            last = shortest;
        }
        done(step, disc.nextPeriod(settings, last, progress, &stop), std::nullopt);
        return;
    }
    Candidate passed;
    const bool found = disc.tryPeriod(step.key, settings, passed, progress, &stop);
    done(step, step.key, found ? std::optional<Candidate>(passed) : std::nullopt);
}

void GridSearch::done(const Step& step, long long period, const std::optional<Candidate>& passed) {
    {
        std::lock_guard<std::mutex> lock(guard);
        --underWay;
        const DiscSearch& disc = discs[step.disc];
        if (passed) {
            candidates[step.disc] = passed;
            // A bulb's find is the minibrot it grows on, of a shorter period.
            shortest = std::min(shortest, passed->period);
        } else if (step.ball && period > 0) {
            steps.push(Step{period, step.disc, false});
        } else if (!step.ball && disc.open()) {
            steps.push(Step{disc.first(), step.disc, true});
        }
    }
    changed.notify_all();
}

std::vector<Candidate> GridSearch::ranked() const {
    struct Ranked {
        Candidate candidate;
        double distance;
        std::size_t disc;
    };
    std::vector<Ranked> finds;
    for (std::size_t k = 0; k < candidates.size(); ++k)
        if (candidates[k])
            finds.push_back(
                Ranked{*candidates[k], heightsFromCentre(candidates[k]->c, settings.query), k});
    std::sort(finds.begin(), finds.end(), [](const Ranked& a, const Ranked& b) {
        if (a.candidate.period != b.candidate.period)
            return a.candidate.period < b.candidate.period;
        return a.distance != b.distance ? a.distance < b.distance : a.disc < b.disc;
    });
    std::vector<Candidate> best;
    for (const Ranked& r : finds)
        best.push_back(r.candidate);
    return best;
}

} // namespace

MinibrotOutcome searchGrid(const DiscSettings& settings, int cells, FoundMinibrot& found,
                           MinibrotProgress* progress, const SearchStop& stop) {
    GridSearch grid(settings, cells, progress, stop);
    grid.run();
    if (stop.cancelled())
        return MinibrotOutcome::cancelled;
    // Past the time the finds already made still count: the refinement of
    // the one chosen is short beside the search.
    const SearchStop cancelOnly = stop.withoutTimeLimit();
    for (const Candidate& candidate : grid.ranked())
        if (refineCandidate(candidate, settings, found, &cancelOnly))
            return MinibrotOutcome::found;
    if (stop.cancelled())
        return MinibrotOutcome::cancelled;
    return stop.timeIsUp() ? MinibrotOutcome::timedOut : MinibrotOutcome::none;
}
