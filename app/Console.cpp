/*
 * Reopens stderr on the parent process's console when Windows supplies no usable error handle;
 * elsewhere the function is empty.
 */
#include "app/Console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

void reachCallersConsole() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE)
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stderr);
}
#else
void reachCallersConsole() {}
#endif
