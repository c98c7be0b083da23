// What the ranks of a cluster render say to each other, over MPI.
#include "tool/cluster/Messages.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <thread>

namespace cluster {
namespace {

enum Tag { finishedTag = 1, bandTag = 2, failureTag = 3, fileTag = 4 };

// Between looks for a message, a rank sleeps rather than spin in MPI's
// own wait, which would take a core from the evaluation beside it. The
// pause doubles while nothing comes, up to `longestPause`, and is short
// again once something has: a reply to a request comes at once, while a
// band can take seconds. A sleep is dear on a virtual machine: on this one
// 5,000 wake-ups a second (a fixed 200 microseconds) took most of a core
// from the evaluation.
constexpr std::chrono::microseconds shortestPause{20};
constexpr std::chrono::microseconds longestPause{2000};
thread_local std::chrono::microseconds pause = shortestPause;

// Whether a message with `tag` from `source` has come, within `seconds`.
bool arrived(int source, int tag, double seconds, MPI_Status& status) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(seconds));
    for (;;) {
        int flag = 0;
        MPI_Iprobe(source, tag, MPI_COMM_WORLD, &flag, &status);
        if (flag) {
            pause = shortestPause;
            return true;
        }
        const Clock::time_point now = Clock::now();
        if (now >= until)
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - now));
        pause = std::min(pause * 2, longestPause);
    }
}

} // namespace

void start(int& argc, char**& argv) {
    // Only each rank's main thread calls MPI; rank 0's own evaluation runs
    // beside it without.
    int provided = 0;
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
}

void finish() { MPI_Finalize(); }

bool agreeToStart(bool rootGoesAhead) { return fromRoot(rootGoesAhead ? 1 : 0) != 0; }

int rank() {
    int r = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &r);
    return r;
}

int size() {
    int n = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &n);
    return n;
}

void sendFinished(const Band& band, const std::vector<int>& indexes) {
    std::vector<int> message{band.firstRow, band.rowCount};
    message.insert(message.end(), indexes.begin(), indexes.end());
    MPI_Send(message.data(), static_cast<int>(message.size()), MPI_INT, 0, finishedTag,
             MPI_COMM_WORLD);
}

void sendBand(int to, const Band& band) {
    const int message[2] = {band.firstRow, band.rowCount};
    MPI_Send(message, 2, MPI_INT, to, bandTag, MPI_COMM_WORLD);
}

bool receiveFinished(double seconds, int& from, Band& band, std::vector<int>& indexes) {
    MPI_Status status;
    if (!arrived(MPI_ANY_SOURCE, finishedTag, seconds, status))
        return false;
    int count = 0;
    MPI_Get_count(&status, MPI_INT, &count);
    std::vector<int> message(static_cast<size_t>(count));
    MPI_Recv(message.data(), count, MPI_INT, status.MPI_SOURCE, finishedTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    from = status.MPI_SOURCE;
    band = Band{message[0], message[1]};
    indexes.assign(message.begin() + 2, message.end());
    return true;
}

Band receiveBand() {
    MPI_Status status;
    constexpr double forever = 1e9; // seconds, within the clock's range
    arrived(0, bandTag, forever, status);
    int message[2] = {0, 0};
    MPI_Recv(message, 2, MPI_INT, 0, bandTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    return Band{message[0], message[1]};
}

void sendFinishedFile(int piece, const std::vector<unsigned char>& bytes) {
    std::vector<unsigned char> message(sizeof piece);
    std::memcpy(message.data(), &piece, sizeof piece);
    message.insert(message.end(), bytes.begin(), bytes.end());
    MPI_Send(message.data(), static_cast<int>(message.size()), MPI_BYTE, 0, fileTag,
             MPI_COMM_WORLD);
}

bool receiveFinishedFile(double seconds, int& from, int& piece, std::vector<unsigned char>& bytes) {
    MPI_Status status;
    if (!arrived(MPI_ANY_SOURCE, fileTag, seconds, status))
        return false;
    int count = 0;
    MPI_Get_count(&status, MPI_BYTE, &count);
    bytes.resize(static_cast<size_t>(count));
    MPI_Recv(bytes.data(), count, MPI_BYTE, status.MPI_SOURCE, fileTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    from = status.MPI_SOURCE;
    std::memcpy(&piece, bytes.data(), sizeof piece);
    bytes.erase(bytes.begin(), bytes.begin() + sizeof piece);
    return true;
}

int lowest(int value) {
    int least = value;
    MPI_Allreduce(&value, &least, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    return least;
}

int fromRoot(int value) {
    MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return value;
}

void sendFailure(const std::string& why) {
    MPI_Send(why.data(), static_cast<int>(why.size()), MPI_CHAR, 0, failureTag, MPI_COMM_WORLD);
}

bool receiveFailure(int& from, std::string& why) {
    MPI_Status status;
    if (!arrived(MPI_ANY_SOURCE, failureTag, 0.0, status))
        return false;
    int count = 0;
    MPI_Get_count(&status, MPI_CHAR, &count);
    why.assign(static_cast<size_t>(count), '\0');
    MPI_Recv(why.data(), count, MPI_CHAR, status.MPI_SOURCE, failureTag, MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    from = status.MPI_SOURCE;
    return true;
}

std::string failureOf(int rank, const std::string& why) {
    return "rank " + std::to_string(rank) + ": " + why;
}

void abortAll(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    std::_Exit(status); // MPI_Abort does not return; the compiler is told so
}

} // namespace cluster
