// How long `n` takes: the viewer's own searches and jumps from the start view and from every public
// location, at several depths.
//
// Each press is the viewer's: the query for the view as an 800 x 600 window
// shows it, the search, and the jump to what it found (halfway in depth,
// then the minibrot itself, then the next), above the switch in doubles as
// the viewer holds them. The start view is pressed through twice, once
// with a Julia round trip (j, j) between presses. Each location's centre is
// searched at its own zoom and at 1e20, 1e100 and 1e300, and pressed on
// from there. The slowest press is the figure that counts: a person waits
// for every one. With --no-time-limit each search runs to its end, past the
// viewer's minibrotSearchSeconds, to show how long it would take.
#include "fractal/MinibrotJump.h"
#include "fractal/precise/Location.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr FrameSize window{800, 600};

bool timeLimit = true;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<std::string> locationNames() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(FRACTAL_LOCATIONS_DIR)) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool readLocation(const std::string& name, Location& location) {
    std::ifstream in(std::string(FRACTAL_LOCATIONS_DIR) + "/" + name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (parseLocation(text, location, error))
        return true;
    std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
    return false;
}

struct Presses {
    int count = 0;
    double slowest = 0.0, total = 0.0;

    void add(double seconds) {
        ++count;
        slowest = std::max(slowest, seconds);
        total += seconds;
    }
};

// `presses` presses of n from `view`, each line printed under `label`;
// stops at the first search that finds nothing.
void press(SteeredView view, int presses, bool juliaRoundTrip, const std::string& label,
           Presses& all) {
    for (int k = 1; k <= presses; ++k) {
        MinibrotQuery query = minibrotQueryFor(view, window);
        if (!timeLimit)
            query.seconds = 0.0;
        FoundMinibrot found;
        const auto began = Clock::now();
        const MinibrotOutcome outcome = findMinibrot(query, found);
        const double seconds = secondsSince(began);
        all.add(seconds);
        if (outcome != MinibrotOutcome::found) {
            std::printf("%-22s press %2d: %-34s %7.3f s\n", label.c_str(), k,
                        outcome == MinibrotOutcome::timedOut ? "out of time" : "no minibrot",
                        seconds);
            return;
        }
        const MinibrotJump jump = minibrotJump(view, window, found);
        view.jumpTo(jump.target, window, jump.leastLimit);
        std::printf("%-22s press %2d: period %7lld, zoom %-12s %7.3f s\n", label.c_str(), k,
                    found.period, jump.target.zoom.c_str(), seconds);
        if (juliaRoundTrip) {
            view.toggleJulia();
            view.toggleJulia();
        }
    }
}

void fromTheStart(Presses& all) {
    press(SteeredView{}, 10, false, "start view", all);
    press(SteeredView{}, 10, true, "start view, j j", all);
}

void fromTheLocations(Presses& all) {
    for (const std::string& name : locationNames()) {
        Location place;
        if (!readLocation(name, place))
            continue;
        // The file's centre, zoom and limit; the rest is the start view's.
        ViewFields startOwn = everyViewField();
        startOwn.centerX = startOwn.centerY = startOwn.extent = startOwn.fixedIterations = false;
        for (const std::string& zoom :
             {place.view.zoom, std::string("1e20"), std::string("1e100"), std::string("1e300")}) {
            PreciseView start;
            layLocation(place, startOwn, start);
            // The file's limit belongs to its own zoom.
            if (zoom != place.view.zoom) {
                start.zoom = zoom;
                start.fixedIterations = 0;
            }
            press(SteeredView::openedAt(start, window), 3, false, name + " at " + zoom, all);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    timeLimit = !(argc > 1 && std::string(argv[1]) == "--no-time-limit");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each press as it ends
    Presses all;
    fromTheStart(all);
    fromTheLocations(all);
    std::printf("%d presses: slowest %.3f s, %.3f s in all\n", all.count, all.slowest, all.total);
    return 0;
}
