// What a running process holds open in a directory, for tests that act while an output is written.
#include "tests/support/HeldFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

// Reads Linux's /proc to see what a process is writing: the links in its fd directory name its
// open files, and the stat entries of the running processes tell which are its children. The wait
// polls these counts until enough files are held or the time is up, so a test can act in the
// middle of a write. Each look is a snapshot and may be out of date once it returns.
std::vector<std::string> filesHeldUnder(int pid, const std::string& dir) {
    std::error_code ec;
    const std::string prefix = fs::canonical(dir, ec).string() + "/";
    std::vector<std::string> held;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(fd.path(), ec).string();
        if (!ec && target.rfind(prefix, 0) == 0)
            held.push_back(target);
    }
    return held;
}

// The fourth field of /proc/PID/stat; the second, the command, is in
// parentheses and may hold spaces, so the fields are counted after it.
std::vector<int> childrenOf(int pid) {
    std::vector<int> children;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The last parenthesis counts, as the command may hold one itself: "7 (a) b) S 3" leaves
        // "S 3", so the parent is 3. A process that ended meanwhile gives an empty line and is
        // skipped.
        const size_t command = line.rfind(')');
        if (command == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        std::istringstream(line.substr(command + 1)) >> state >> parent;
        if (parent == pid)
            children.push_back(std::stoi(name));
    }
    return children;
}

namespace {

size_t heldBy(int pid, const std::string& dir, bool byChild) {
    if (!byChild)
        return filesHeldUnder(pid, dir).size();
    // The children's counts are not added up: two children with one file each give 1, not 2.
    size_t most = 0;
    for (int child : childrenOf(pid))
        most = std::max(most, filesHeldUnder(child, dir).size());
    return most;
}

} // namespace

bool waitUntilHeld(int pid, const std::string& dir, size_t count, double seconds, bool byChild) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (heldBy(pid, dir, byChild) < count) {
        // The clock is read only after a count falls short, so files already held give true even
        // with 0 seconds.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool makesUnnamedFiles(const std::string& dir) {
#ifdef O_TMPFILE
    // O_TMPFILE takes the directory itself, and the nameless file is gone once closed, so the
    // probe leaves nothing behind.
    const int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
#else
    (void)dir;
    return false;
#endif
}
