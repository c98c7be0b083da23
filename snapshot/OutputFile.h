// An output file that nobody sees half done and that replaces nothing but a file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// What happens depends on what the target is when open() looks at it:
// - nothing, or a regular file: the bytes go to a temporary beside it, which
//   commit() renames over it, so the name never shows a half-written file.
//   A file replaced this way passes its permission bits on.
// - a symbolic link: the same, beside and over the link's final target, so
//   the link stays a link; a dangling link gets its target created.
// - a device, a FIFO or a socket: written directly, never renamed over and
//   never removed; there is nothing to stage and nothing to put in place. A
//   reader that goes away makes the write fail instead of ending the process.
// - a directory: an error.
// Until commit() succeeds, the destructor removes the temporary, and so does
// an interrupting SIGINT, SIGTERM or SIGHUP.
class OutputFile {
public:
    enum class Existing {
        replace,       // any regular file may be replaced
        keepReadOnly,  // only one that could be opened for writing
    };

    explicit OutputFile(std::string target, Existing existing = Existing::replace);
    // The process's standard output: written directly, never closed.
    static OutputFile standardOutput();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Looks at the target and opens the stream to write to.
    bool open();
    std::FILE* stream() const { return out; }
    // Where the bytes go once open(): the temporary, or the target itself;
    // for another program that writes the file (after close()).
    std::string writtenPath() const;
    // Pushes out and closes the stream, so a late write failure (a full
    // device, a failed close) shows here and not after commit().
    bool close();
    // Closes if still open, then puts a staged file in place.
    bool commit();
    // Why the last step failed, in one line naming the target.
    const std::string& error() const { return failure; }

private:
    enum class Way { undecided, staged, direct, standardOutput };

    OutputFile(std::string name, Way way);
    bool stage(const std::filesystem::path& finalTarget);
    bool openDirectly(const std::filesystem::path& finalTarget);
    bool keepPermissions();
    bool stillReplaceable();
    bool fail(const std::string& what, const std::string& reason);
    void discard();

    std::string target;
    Existing existing;
    Way way = Way::undecided;
    std::FILE* out = nullptr;
    std::filesystem::path destination; // the link's final target, or target itself
    std::filesystem::path temporary;
    std::filesystem::perms permissions = std::filesystem::perms::unknown;
    int watchSlot = -1; // in the table an interrupting signal cleans up
    bool committed = false;
    std::string failure;
};
