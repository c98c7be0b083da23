// Where the viewer's few messages go on a system that gives a windowed program no console.
#include "app/Console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

namespace {

bool missing(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

} // namespace

void reachCallersConsole() {
    const bool output = missing(STD_OUTPUT_HANDLE), error = missing(STD_ERROR_HANDLE);
    if ((!output && !error) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (output)
        std::freopen("CONOUT$", "w", stdout);
    if (error)
        std::freopen("CONOUT$", "w", stderr);
}
#else
void reachCallersConsole() {}
#endif
