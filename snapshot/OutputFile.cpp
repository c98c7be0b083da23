// An output file that nobody sees half done and that replaces nothing but a file.
#include "snapshot/OutputFile.h"

#include "snapshot/FilePlatform.h"
#include "snapshot/Temporaries.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// What a name finally stands for once every symbolic link is followed.
struct Resolved {
    fs::path path;
    fs::file_status status;
};

constexpr int maxLinkHops = 40; // as many as Linux follows in one lookup

// Follows links one at a time instead of asking the system for the real
// path, because a dangling link has none, and its target is what to create.
bool resolve(const fs::path& name, Resolved& result, std::error_code& ec) {
    fs::path current = name;
    for (int hop = 0; hop <= maxLinkHops; ++hop) {
        const fs::file_status status = fs::symlink_status(current, ec);
        if (status.type() == fs::file_type::not_found)
            ec.clear();
        if (ec)
            return false;
        if (status.type() != fs::file_type::symlink) {
            result = {current, status};
            return true;
        }
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            return false;
        // A relative link is relative to the directory holding it.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return false;
}

bool openableForWriting(const fs::path& path) {
    std::FILE* file = std::fopen(path.string().c_str(), "r+b");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

std::string systemError() { return std::strerror(errno != 0 ? errno : EIO); }

std::string errorText(std::errc code) { return std::make_error_code(code).message(); }

// A process that died with our number, killed outright while its temporary
// had a name, may have left it behind.
constexpr int temporaryNamesTried = 10;

fs::path temporaryName(const fs::path& finalTarget, int attempt) {
    fs::path name = finalTarget;
    name += ".part-" + std::to_string(fileplatform::processId());
    if (attempt > 0)
        name += "-" + std::to_string(attempt);
    return name;
}

} // namespace

OutputFile::OutputFile(std::string targetName, Existing existingFiles, Staging how)
    : target(std::move(targetName)), existing(existingFiles), staging(how) {}

OutputFile::OutputFile(std::string name, Way chosen)
    : target(std::move(name)), existing(Existing::replace), way(chosen) {}

OutputFile OutputFile::standardOutput() {
    return OutputFile("standard output", Way::standardOutput);
}

OutputFile::~OutputFile() {
    if (!committed)
        discard();
}

bool OutputFile::open() {
    if (way == Way::standardOutput) {
        fileplatform::failWritesToClosedPipes();
        out = fileplatform::binaryStandardOutput();
        return true;
    }
    if (existing == Existing::keep)
        return openFree();
    Resolved resolved;
    std::error_code ec;
    if (!resolve(target, resolved, ec))
        return fail("cannot write " + target, ec.message());
    switch (resolved.status.type()) {
    case fs::file_type::not_found: return stage(resolved.path);
    case fs::file_type::regular:
        if (existing == Existing::keepReadOnly && !openableForWriting(resolved.path))
            return fail("cannot write " + target, systemError());
        // Only the read, write and execute bits: a set-user-id bit must not
        // pass to a file that may now have another owner.
        permissions = resolved.status.permissions() & fs::perms::all;
        return stage(resolved.path);
    case fs::file_type::directory:
        return fail("cannot put the finished file in place as " + target,
                    errorText(std::errc::is_a_directory));
    default: return openDirectly(resolved.path);
    }
}

// Whatever holds the name, a dangling link too, holds it: only a free name
// is written to.
bool OutputFile::openFree() {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(target, ec).type();
    if (type == fs::file_type::not_found)
        return stage(target);
    if (ec)
        return fail("cannot write " + target, ec.message());
    taken = true;
    return fail("cannot write " + target, errorText(std::errc::file_exists));
}

bool OutputFile::stage(const fs::path& finalTarget) {
    destination = finalTarget;
    if (staging == Staging::unnamedWherePossible && stageUnnamed())
        return true;
    return stageNamed();
}

// Whatever keeps the system from making one (an old kernel, a file system
// without them, no /proc, Windows), a named temporary either works or says
// why in the words every other failure here uses.
bool OutputFile::stageUnnamed() {
    const fs::path directory = destination.parent_path();
    out = unnamed.create(directory.empty() ? "." : directory.string());
    if (!out)
        return false;
    way = Way::unnamed;
    return true;
}

bool OutputFile::stageNamed() {
    const bool made = takeTemporaryName([](OutputFile& file, const std::string& name) {
        file.out = fileplatform::createNew(name);
        return file.out != nullptr;
    });
    if (!made) {
        const int why = errno;
        failure = why == ENOENT ? missingFolderError(target, destination) : std::string();
        if (!failure.empty())
            return false;
        errno = why;
        return fail("cannot create a file beside " + target, systemError());
    }
    way = Way::named;
    return true;
}

// The temporary lies in the target's own directory, so the final rename
// cannot cross file systems and replaces the target at once. The process id
// keeps two writers beside one target apart. `make` creates the file or
// links it under a name, failing with EEXIST where the name is taken.
// A name is watched before it exists: an interruption between its creation
// and the watch would leave it behind.
bool OutputFile::takeTemporaryName(bool (*make)(OutputFile& file, const std::string& name)) {
    for (int attempt = 0; attempt < temporaryNamesTried; ++attempt) {
        const fs::path name = temporaryName(destination, attempt);
        watchSlot = temporaries::watch(name.string());
        errno = 0;
        if (make(*this, name.string())) {
            temporary = name;
            return true;
        }
        const int why = errno;
        unwatch();
        errno = why;
        if (why != EEXIST)
            return false;
    }
    return false;
}

bool OutputFile::openDirectly(const fs::path& finalTarget) {
    fileplatform::failWritesToClosedPipes();
    errno = 0;
    out = fileplatform::openExisting(finalTarget.string());
    if (!out)
        return fail("cannot write " + target, systemError());
    way = Way::direct;
    destination = finalTarget;
    return true;
}

std::string OutputFile::writtenPath() const {
    if (way == Way::unnamed)
        return unnamed.path();
    return (way == Way::named ? temporary : destination).string();
}

bool OutputFile::close() {
    if (!out)
        return true;
    if (way == Way::standardOutput) {
        const bool written = std::fflush(out) == 0 && !std::ferror(out);
        out = nullptr; // the process's to close, not ours
        return written || fail("cannot write " + target, systemError());
    }
    const bool failedBefore = std::ferror(out) != 0;
    errno = 0;
    const bool closed = std::fclose(out) == 0;
    out = nullptr;
    return (closed && !failedBefore) || fail("cannot write " + target, systemError());
}

bool OutputFile::commit() {
    if (!close())
        return false;
    const bool staged = way == Way::unnamed || way == Way::named;
    if (staged && !(existing == Existing::keep ? placeWhereFree() : replaceTarget()))
        return false;
    committed = true;
    return true;
}

// A file without a name goes in place in one step where no file was there
// at open(): a link, which nothing, not even a kill, can cut in two. Over
// a file it takes a name beside it first, since a link cannot replace:
// only a kill between that link and the rename, tens of microseconds
// apart, could leave it behind, and an interruption removes it as any
// temporary. Its permissions are set before, to keep that short.
bool OutputFile::replaceTarget() {
    if (!stillReplaceable() || !keepPermissions())
        return false;
    if (way == Way::unnamed && permissions == fs::perms::unknown &&
        unnamed.giveName(destination.string()))
        return placed();
    if (way == Way::unnamed && !takeTemporaryName([](OutputFile& file, const std::string& name) {
            return file.unnamed.giveName(name);
        }))
        return fail("cannot put the finished file in place as " + target, systemError());
    std::error_code ec;
    fs::rename(temporary, destination, ec);
    if (ec)
        return fail("cannot put the finished file in place as " + target, ec.message());
    return placed();
}

// Both ways fail, rather than replace, where the name was taken meanwhile.
bool OutputFile::placeWhereFree() {
    const bool done =
        way == Way::unnamed
            ? unnamed.giveName(destination.string())
            : fileplatform::renameWithoutReplacing(temporary.string(), destination.string());
    if (done)
        return placed();
    taken = errno == EEXIST;
    return fail("cannot put the finished file in place as " + target, systemError());
}

// The file is the target's now: nothing of it is ours to remove.
bool OutputFile::placed() {
    unwatch();
    temporary.clear();
    unnamed.release();
    return true;
}

// A long render leaves time for someone to put a device or a directory
// where a file was; the rename must not take it away.
bool OutputFile::stillReplaceable() {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(destination, ec).type();
    if (type == fs::file_type::regular || type == fs::file_type::not_found)
        return true;
    const std::errc why =
        type == fs::file_type::directory ? std::errc::is_a_directory : std::errc::file_exists;
    return fail("cannot put the finished file in place as " + target, errorText(why));
}

bool OutputFile::keepPermissions() {
    if (permissions == fs::perms::unknown)
        return true;
    std::error_code ec;
    fs::permissions(writtenPath(), permissions, fs::perm_options::replace, ec);
    return !ec || fail("cannot give " + target + " the permissions it had", ec.message());
}

bool OutputFile::fail(const std::string& what, const std::string& reason) {
    failure = what + ": " + reason;
    return false;
}

void OutputFile::unwatch() {
    temporaries::forget(watchSlot);
    watchSlot = -1;
}

// Never removes anything but our own temporary: a device or FIFO written
// directly is left as it is, and a file without a name goes by itself.
void OutputFile::discard() {
    if (out && way != Way::standardOutput)
        std::fclose(out);
    out = nullptr;
    if (!temporary.empty()) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    unwatch();
    unnamed.release();
}

std::string missingFolderError(const std::string& target, const fs::path& placed) {
    const fs::path folder = placed.parent_path();
    std::error_code ec;
    // A file where the folder should be is another failure, with its own words.
    if (folder.empty() || fs::symlink_status(folder, ec).type() != fs::file_type::not_found)
        return std::string();
    return "cannot write " + target + ": the folder " + folder.string() + " does not exist";
}
