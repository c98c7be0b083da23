// An output file written under a temporary name and renamed into place once complete.
#include "tool/StagedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The temporaries an interrupted render must not leave behind. A signal
// handler can only reach fixed storage, so the names are copied here.
constexpr int maxPending = 4;
char pendingNames[maxPending][PATH_MAX];
volatile sig_atomic_t pendingInUse[maxPending];

void removePendingAndDie(int signalNumber) {
    for (int i = 0; i < maxPending; ++i)
        if (pendingInUse[i])
            unlink(pendingNames[i]);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber); // end as the signal would have ended us
}

void installHandlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = removePendingAndDie;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

// Returns the slot, or -1 when the name does not fit or all slots are taken:
// the file is then only removed on an ordinary failure.
int trackPending(const std::string& name) {
    installHandlers();
    if (name.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < maxPending; ++i) {
        if (!pendingInUse[i]) {
            std::memcpy(pendingNames[i], name.c_str(), name.size() + 1);
            pendingInUse[i] = 1;
            return i;
        }
    }
    return -1;
}

void untrack(int slot) {
    if (slot >= 0)
        pendingInUse[slot] = 0;
}

} // namespace

StagedFile::StagedFile(std::string targetPath) : target(std::move(targetPath)) {}

StagedFile::~StagedFile() {
    if (pending) {
        untrack(slot);
        std::remove(temporary.c_str());
    }
}

bool StagedFile::create(std::string& error) {
    // The process id keeps two renders into one directory apart; O_EXCL
    // makes sure an existing file is never taken over.
    temporary = target + ".part-" + std::to_string(getpid());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
        error = "cannot create a file beside " + target + ": " + std::strerror(errno);
        return false;
    }
    slot = trackPending(temporary);
    pending = true;
    close(fd);
    return true;
}

bool StagedFile::commit(std::string& error) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot put the finished file in place as " + target + ": " + std::strerror(errno);
        return false;
    }
    untrack(slot);
    pending = false;
    return true;
}
