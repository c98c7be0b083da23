// An output file that nobody sees half done and that replaces nothing but a file.
#pragma once

#include "snapshot/FilePlatform.h"

#include <cstdio>
#include <filesystem>
#include <string>

// What happens depends on what the target is when open() looks at it:
// - nothing, or a regular file: the bytes go to a file staged in the
//   target's directory, which commit() renames over the target, so the
//   name never shows a half-written file. Where the system allows (Linux,
//   on most file systems) the staged file has no name at all until
//   commit() gives it the target's, or one beside it just before the
//   rename, so a process killed outright (SIGKILL, the OOM killer) leaves
//   nothing behind; elsewhere it is a temporary beside the target from the
//   start.
//   A file replaced this way passes its permission bits on.
// - a symbolic link: the same, beside and over the link's final target, so
//   the link stays a link; a dangling link gets its target created.
// - a device, a FIFO or a socket: written directly, never renamed over and
//   never removed; there is nothing to stage and nothing to put in place. A
//   reader that goes away makes the write fail instead of ending the process.
// - a directory: an error.
// Until commit() succeeds, the destructor removes a named temporary, and so
// does an interrupting SIGINT, SIGTERM or SIGHUP.
class OutputFile {
public:
    enum class Existing {
        replace,      // any regular file may be replaced
        keepReadOnly, // only one that could be opened for writing
        // Nothing: the name must be free at open(), and still free when
        // commit() puts the file in place. A link is not followed; it holds
        // the name as anything else would.
        keep,
    };
    enum class Staging {
        unnamedWherePossible,
        // A temporary with a name from the start, for a program that finds
        // files only by their names in a directory.
        named,
    };

    explicit OutputFile(std::string target, Existing existing = Existing::replace,
                        Staging staging = Staging::unnamedWherePossible);
    // The process's standard output: written directly, never closed.
    static OutputFile standardOutput();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Looks at the target and opens the stream to write to.
    bool open();
    std::FILE* stream() const { return out; }
    // Where the bytes go once open(), for another program that writes the
    // file (after close()): the temporary, the target itself, or for a file
    // without a name a path in /proc that this process and its children
    // can open for as long as this object lives.
    std::string writtenPath() const;
    // Pushes out and closes the stream, so a late write failure (a full
    // device, a failed close) shows here and not after commit().
    bool close();
    // Closes if still open, then puts a staged file in place.
    bool commit();
    // Why the last step failed, in one line naming the target.
    const std::string& error() const { return failure; }
    // With Existing::keep: whether that was because something has the name.
    bool nameTaken() const { return taken; }

private:
    enum class Way { undecided, unnamed, named, direct, standardOutput };

    OutputFile(std::string name, Way way);
    bool openFree();
    bool stage(const std::filesystem::path& finalTarget);
    bool stageUnnamed();
    bool stageNamed();
    bool openDirectly(const std::filesystem::path& finalTarget);
    bool takeTemporaryName(bool (*make)(OutputFile& file, const std::string& name));
    bool replaceTarget();
    bool placeWhereFree();
    bool placed();
    bool keepPermissions();
    bool stillReplaceable();
    bool fail(const std::string& what, const std::string& reason);
    void unwatch();
    void discard();

    std::string target;
    Existing existing;
    Staging staging = Staging::unnamedWherePossible;
    Way way = Way::undecided;
    std::FILE* out = nullptr;
    fileplatform::UnnamedFile unnamed;
    std::filesystem::path destination; // the link's final target, or target itself
    std::filesystem::path temporary;   // a staged file's name, once it has one
    std::filesystem::perms permissions = std::filesystem::perms::unknown;
    int watchSlot = -1; // in the table an interrupting signal cleans up
    bool committed = false;
    bool taken = false;
    std::string failure;
};

// The line every writer gives for a file whose folder is not there (the
// renderer's still, its video and its frames alike): "cannot write T: the
// folder F does not exist", F the folder `placed` lies in (T itself, or
// where T's links lead). Empty where something has the folder's name.
std::string missingFolderError(const std::string& target, const std::filesystem::path& placed);
