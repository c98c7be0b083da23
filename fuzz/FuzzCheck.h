// The fuzz targets' one way to report a broken promise: a message and an abort that libFuzzer keeps the input of.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void require(bool holds, const char* promise, const std::string& detail = "") {
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n%s\n", promise, detail.substr(0, 2000).c_str());
    std::abort();
}
