// An output file written under a temporary name and renamed into place once complete.
#pragma once

#include <string>

// The temporary lies in the target's directory, so the final rename cannot
// cross file systems and replaces the target at once: nobody ever sees a
// half-written file under the target's name. Until commit() succeeds the
// destructor removes the temporary, and so does an interrupting SIGINT,
// SIGTERM or SIGHUP.
class StagedFile {
public:
    explicit StagedFile(std::string target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the empty temporary. On failure, `error` says why.
    bool create(std::string& error);
    const std::string& temporaryPath() const { return temporary; }
    bool commit(std::string& error);

private:
    std::string target;
    std::string temporary;
    bool pending = false;
    int slot = -1; // in the list an interrupting signal cleans up
};
