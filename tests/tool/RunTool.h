// Runs the fractal-render program as a user would and captures what it says.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int exitStatus = -1; // -1 when the program did not exit normally
    std::string standardOutput;
    std::string standardError;
};

struct ToolRunOptions {
    std::string workingDirectory;  // empty: the test's own
    long fileSizeLimit = -1;       // bytes any file may grow to; -1: no limit
    bool stderrOnTerminal = false; // standard error on a pseudo-terminal
    bool hangUpIgnored = false;    // started as nohup starts it
    std::string searchPath;        // the PATH it sees; empty: the test's own
    // Another program in fractal-render's place (its path), started by a
    // launcher such as mpirun (the launcher's path and options), if given.
    std::string program;
    std::vector<std::string> launcher;
    std::vector<std::string> extraEnvironment; // NAME=VALUE, added
};

ToolRun runTool(const std::vector<std::string>& args, const ToolRunOptions& options = {});

// Starts the program with its output discarded and returns at once.
int startTool(const std::vector<std::string>& args, const ToolRunOptions& options = {});

// Waits for a started program; true when a signal ended it, with its number.
bool endedBySignal(int pid, int& signalNumber);

// Waits for a started program; its exit status, or -1 when it did not exit.
int exitStatusOf(int pid);

// A fresh directory under /tmp for the files of one test, removed with
// everything in it.
class OutputDir {
public:
    OutputDir();
    ~OutputDir();
    OutputDir(const OutputDir&) = delete;
    OutputDir& operator=(const OutputDir&) = delete;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    const std::string& root() const { return dir; }
    // Names of the entries, sorted.
    std::vector<std::string> entries() const;

private:
    std::string dir;
};
