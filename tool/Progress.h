// The render's progress line on a terminal and its elapsed time.
#pragma once

#include <chrono>
#include <string>

// The name the renderer's messages on standard error begin with.
constexpr char programName[] = "fractal-render";

// Writes to standard error. The progress line is drawn only on a terminal,
// where it updates in place; piped or logged output gets no partial lines.
class Progress {
public:
    explicit Progress(bool terminal);

    bool onTerminal() const { return terminal; }
    // A deep view's preparation: `stage` names the orbit or table being
    // computed, `done` of `total` iterations.
    void preparing(const char* stage, long long done, long long total);
    void update(long long doneRows, long long totalRows);
    // Text put before every line from now on, such as which of several
    // images is being rendered; empty for none.
    void setLabel(const std::string& text);
    // A line of the caller's own, in place of the last.
    void show(const std::string& text);
    // Removes the progress line so that a final message starts clean.
    void clear();
    // Removes the progress line and says on one line why the run failed;
    // returns `status`, the exit status to end with.
    int fail(const std::string& message, int status = 1);
    double elapsedSeconds() const;

private:
    std::chrono::steady_clock::time_point start;
    bool terminal;
    std::string label;
    bool shown = false;
    int shownPercent = -1;
};
