// What a cluster render's ranks say to each other: pieces handed out, their results sent back.
#pragma once

#include <string>
#include <vector>

// Rows firstRow .. firstRow + rowCount - 1 of the image. A band of no rows
// handed to a rank tells it to stop.
struct Band {
    int firstRow = 0;
    int rowCount = 0;
};

// The one place that knows MPI. Rank 0 hands out the bands and writes the
// image; every rank, rank 0 included, evaluates them.
namespace cluster {

// MPI's start and end, for the program's main.
void start(int& argc, char**& argv);
void finish();

int rank();
int size();

// Rank 0's word that the render goes ahead (its outputs opened), on every
// rank; the others wait for it before they take on any work.
bool agreeToStart(bool rootGoesAhead);

// A rank asks for work by sending what it finished: a band and its palette
// indexes (none with the first request).
void sendFinished(const Band& band, const std::vector<int>& indexes);
// A band handed to rank `to`.
void sendBand(int to, const Band& band);
// Rank 0's side: a finished band from any rank, if one has come, within
// `seconds`. False when none came.
bool receiveFinished(double seconds, int& from, Band& band, std::vector<int>& indexes);
// A worker's side: the next band handed to it; waits.
Band receiveBand();

// A piece that is a whole file, such as a video's keyframe: a rank asks
// for work by sending the one it finished, numbered `piece`, with the
// file's bytes (piece -1, no bytes, with the first request). The answer
// comes as a band: Band{k, 1} hands out piece k, a band of no rows says stop.
void sendFinishedFile(int piece, const std::vector<unsigned char>& bytes);
// Rank 0's side, as receiveFinished.
bool receiveFinishedFile(double seconds, int& from, int& piece, std::vector<unsigned char>& bytes);

// The lowest of every rank's `value`, on every rank.
int lowest(int value);

// Rank 0's value of a setting that it alone can decide, on every rank.
int fromRoot(int value);

// A rank whose preparation or evaluation failed tells rank 0 why; rank 0
// ends the run with that reason.
void sendFailure(const std::string& why);
// Rank 0's side, polled with the finished bands: a failure from a rank.
bool receiveFailure(int& from, std::string& why);

// The one line that says which rank failed, and why.
std::string failureOf(int rank, const std::string& why);

// Ends every rank of the run with `status`, at once.
[[noreturn]] void abortAll(int status);

} // namespace cluster
