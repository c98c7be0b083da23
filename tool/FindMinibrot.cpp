// --find-minibrot: the search from the request's view, and its location written where asked.
#include "tool/FindMinibrot.h"

#include "fractal/numbers/MpfrNumber.h"
#include "snapshot/OutputFile.h"
#include "tool/MinibrotLocation.h"
#include "tool/Progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <system_error>

namespace {

bool toStandardOutput(const RenderRequest& request) {
    return request.locationOut.empty() || request.locationOut == standardOutputName;
}

std::string progressLine(const MinibrotProgress& watched, double seconds) {
    const long long period = watched.candidatePeriod.load();
    const int tries = watched.tries.load();
    char line[160];
    if (watched.stage.load() == MinibrotProgress::nucleus && period > 0)
        std::snprintf(line, sizeof line,
                      "minibrot search: Newton's method at period %lld, %d tried  %.1f s", period,
                      tries, seconds);
    else
        std::snprintf(line, sizeof line,
                      "minibrot search: periods by the ball method, %d tried  %.1f s", tries,
                      seconds);
    return line;
}

// On a terminal the search runs on a thread of its own, so that this one
// can show how far it has come.
MinibrotOutcome search(const MinibrotQuery& query, FoundMinibrot& found, Progress& progress) {
    if (!progress.onTerminal())
        return findMinibrot(query, found);
    MinibrotProgress watched;
    std::future<MinibrotOutcome> task;
    try {
        task = std::async(std::launch::async, [&] {
            const MpfrThreadCaches freedOnReturn;
            return findMinibrot(query, found, &watched);
        });
    } catch (const std::system_error&) {
        return findMinibrot(query, found); // no thread to spare: quietly, then
    }
    while (task.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready)
        progress.show(progressLine(watched, progress.elapsedSeconds()));
    return task.get();
}

// A failed write leaves the stream's error set, for commit() to report.
bool write(OutputFile& out, const std::string& text) {
    std::fputs(text.c_str(), out.stream());
    return out.commit();
}

} // namespace

int findMinibrotLocation(const RenderRequest& request) {
    Progress progress(isatty(STDERR_FILENO) != 0);
    // Opened first, so that a folder that is not there fails before the search.
    OutputFile out =
        toStandardOutput(request) ? OutputFile::standardOutput() : OutputFile(request.locationOut);
    if (!out.open())
        return progress.fail(out.error());
    FoundMinibrot found;
    if (search(minibrotQuery(request), found, progress) != MinibrotOutcome::found)
        return progress.fail("no minibrot within the view");
    const Location location = minibrotLocation(found, request);
    if (!write(out, locationText(location, minibrotComment(found, request))))
        return progress.fail(out.error());
    progress.clear();
    const std::string where =
        toStandardOutput(request) ? "" : "wrote " + request.locationOut + ": ";
    std::fprintf(stderr, "%s: %sa minibrot of period %lld at zoom %s, found in %.2f s\n",
                 programName, where.c_str(), found.period, location.view.zoom.c_str(),
                 progress.elapsedSeconds());
    return 0;
}
