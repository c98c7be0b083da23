// FIFOs and device nodes as write targets in tests, and a way to tell a node is still itself.
#include "tests/support/SpecialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <utility>

// The keeper is a handle on the FIFO that opens neither end: it neither
// lets a writer in nor keeps one from seeing that the reader has gone.
FifoReader::FifoReader(std::string path, size_t keep)
    : path_(std::move(path)), keeper_(open(path_.c_str(), O_PATH | O_CLOEXEC)) {
    thread_ = std::thread([this, keep] {
        const int fd = open(path_.c_str(), O_RDONLY);
        if (fd >= 0) {
            uint8_t buffer[65536];
            ssize_t n;
            while (bytes_.size() < keep &&
                   (n = read(fd, buffer, std::min(sizeof buffer, keep - bytes_.size()))) > 0)
                bytes_.insert(bytes_.end(), buffer, buffer + n);
            close(fd);
        }
        done_ = true;
    });
}

FifoReader::~FifoReader() {
    if (thread_.joinable()) {
        release();
        thread_.join();
    }
    if (keeper_ >= 0)
        close(keeper_);
}

const std::vector<uint8_t>& FifoReader::bytes() {
    if (thread_.joinable()) {
        release();
        thread_.join();
    }
    return bytes_;
}

// A writer that comes and goes at once lets a reader waiting in open() go
// on to the end of the data. The write end is opened through the keeper,
// as the FIFO's name may now stand for something else. Tried until the
// reader is done, as it may not have reached its open() yet.
void FifoReader::release() {
    const std::string itself = "/proc/self/fd/" + std::to_string(keeper_);
    while (!done_) {
        const int fd = open(itself.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool NodeIdentity::operator==(const NodeIdentity& other) const {
    return exists == other.exists && device == other.device && inode == other.inode &&
           kind == other.kind && stands == other.stands;
}

NodeIdentity identityOf(const std::string& path) {
    struct stat info {};
    NodeIdentity id;
    if (lstat(path.c_str(), &info) != 0)
        return id;
    id.exists = true;
    id.device = info.st_dev;
    id.inode = info.st_ino;
    id.kind = info.st_mode & S_IFMT;
    id.stands = info.st_rdev;
    return id;
}

bool makeCharacterDevice(const std::string& path, unsigned major, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
