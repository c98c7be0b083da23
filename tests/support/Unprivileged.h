// Running a stretch of a test as an ordinary user, for tests that must see permissions refuse.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Root may write into any directory whatever its mode, so when the test runs
// as root the stretch runs under an unprivileged effective user; otherwise
// the test's own user is unprivileged already.
class UnprivilegedScope {
public:
    UnprivilegedScope() : dropped_(geteuid() == 0) {
        if (dropped_ && seteuid(65534) != 0)
            ADD_FAILURE() << "cannot drop privileges";
    }
    ~UnprivilegedScope() {
        if (dropped_ && seteuid(0) != 0)
            std::abort();
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

private:
    bool dropped_;
};
