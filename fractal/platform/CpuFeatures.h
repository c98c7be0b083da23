// Which vector instruction sets this processor and its operating system let the program run, and its name.
#pragma once

// Whether this processor and its operating system run AVX2 code, and
// AVX-512 F and DQ code: the processor's feature bits and the registers'
// state that the operating system saves on a switch (XCR0) alike.
bool cpuRunsAvx2();
bool cpuRunsAvx512();

#include <string>

// The processor's own name (its brand string), for benchmark reports;
// "unknown processor" where it does not tell.
std::string processorName();
