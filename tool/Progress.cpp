// The render's progress line on a terminal and its elapsed time.
#include "tool/Progress.h"

#include <cstdio>

Progress::Progress(bool onTerminal)
    : start(std::chrono::steady_clock::now()), terminal(onTerminal) {}

void Progress::preparing(const char* stage, long long done, long long total) {
    if (!terminal || total <= 0)
        return;
    // Erases to the line's end, as one stage's line may be shorter than the last.
    std::fprintf(stderr, "\r%s%s %3d%%  %lld of %lld iterations  %.1f s\033[K", label.c_str(),
                 stage, static_cast<int>(done * 100 / total), done, total, elapsedSeconds());
    std::fflush(stderr);
    shown = true;
}

void Progress::update(long long doneRows, long long totalRows) {
    if (!terminal || totalRows <= 0)
        return;
    const int percent = static_cast<int>(doneRows * 100 / totalRows);
    // A redraw per percent keeps the terminal's work negligible even for
    // renders of many thousand bands.
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    shown = true;
    std::fprintf(stderr, "\r%srendering %3d%%  %lld of %lld rows  %.1f s\033[K", label.c_str(),
                 percent, doneRows, totalRows, elapsedSeconds());
    std::fflush(stderr);
}

void Progress::setLabel(const std::string& text) {
    label = text;
    shownPercent = -1;
}

void Progress::show(const std::string& text) {
    if (!terminal)
        return;
    std::fprintf(stderr, "\r%s%s\033[K", label.c_str(), text.c_str());
    std::fflush(stderr);
    shown = true;
}

void Progress::clear() {
    if (!shown)
        return;
    std::fputs("\r\033[K", stderr); // back to the line's start, erase to its end
    shown = false;
    shownPercent = -1;
}

double Progress::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Progress::fail(const std::string& message, int status) {
    clear();
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return status;
}
