// The temporary files an interrupted process removes before it ends.
#include "snapshot/Temporaries.h"

#include "snapshot/FilePlatform.h"

#include <csignal>
#include <cstddef>
#include <cstring>

namespace temporaries {

namespace {

// Remembers paths and child process ids in fixed arrays, so that a signal handler can find them
// without allocating. watch and watchChild claim the first free slot and return its index, which
// the caller hands back to forget or forgetChild to free it. The handler acts on the slots whose
// flag is set, first the children, then the files.
constexpr int slotCount = 4; // an image and its index dump, with room to spare
constexpr size_t longestName = 4096;
char names[slotCount][longestName];
volatile std::sig_atomic_t inUse[slotCount];

constexpr int childCount = 2;
volatile std::sig_atomic_t childInUse[childCount];
long children[childCount];

void removeAllAndDie(int signalNumber) {
    for (int i = 0; i < childCount; ++i)
        if (childInUse[i])
            fileplatform::endChildFromHandler(children[i]);
    for (int i = 0; i < slotCount; ++i)
        if (inUse[i])
            fileplatform::removeFromHandler(names[i]);
    // With the handler still installed, the raised signal would come back here instead of ending
    // the process.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber); // end as the signal would have ended us
}

void installHandlerOnce() {
    static bool installed = false;
    if (!installed)
        fileplatform::onInterrupt(removeAllAndDie);
    installed = true;
}

} // namespace

int watch(const std::string& path) {
    installHandlerOnce();
    // The terminator needs a byte too, so 4095 characters is the longest path that fits.
    if (path.size() >= longestName)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        if (!inUse[i]) {
            // The name goes in before the flag, since the handler uses a slot once its flag is
            // set.
            std::memcpy(names[i], path.c_str(), path.size() + 1);
            inUse[i] = 1;
            return i;
        }
    }
    return -1;
}

void forget(int slot) {
    if (slot >= 0)
        inUse[slot] = 0;
}

int watchChild(long pid) {
    installHandlerOnce();
    for (int i = 0; i < childCount; ++i) {
        if (!childInUse[i]) {
            children[i] = pid;
            childInUse[i] = 1;
            return i;
        }
    }
    return -1;
}

void forgetChild(int slot) {
    if (slot >= 0)
        childInUse[slot] = 0;
}

} // namespace temporaries
