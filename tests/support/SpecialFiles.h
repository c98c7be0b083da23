// FIFOs and device nodes as write targets in tests, and a way to tell a node is still itself.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// Reads a FIFO to its end on a thread of its own, as the program at the
// other end of a pipe would. bytes() and the destructor release a reader
// still waiting for a writer that never came, even when something else has
// taken the FIFO's name meanwhile, so a failing test cannot hang.
class FifoReader {
public:
    // Reads everything, or stops after `keep` bytes and closes its end, as
    // `head -c` would.
    explicit FifoReader(std::string path, size_t keep = SIZE_MAX);
    ~FifoReader();
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Waits for the end of the data.
    const std::vector<uint8_t>& bytes();

private:
    void release();

    std::string path_;
    int keeper_; // the FIFO itself, whatever happens to its name
    std::vector<uint8_t> bytes_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// What makes a directory entry the same node: where it lives, its kind and,
// for a device, which device it stands for.
struct NodeIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t kind = 0; // S_IFCHR, S_IFIFO, ...
    dev_t stands = 0;

    bool operator==(const NodeIdentity& other) const;
};

// Without following a link at the end.
NodeIdentity identityOf(const std::string& path);

// A character device node like /dev/null (1, 3) or /dev/full (1, 7); only
// root, and only where the system allows, may make one.
bool makeCharacterDevice(const std::string& path, unsigned major, unsigned minor);

std::vector<uint8_t> readBytes(const std::string& path);
