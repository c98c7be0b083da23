// Where the viewer's few messages go on a system that gives a windowed program no console.
#pragma once

// A Windows program built without a console window starts without a
// standard error unless its caller redirected one. Before a message, this
// connects standard error to the console of the command that started the
// program, if there is one; elsewhere, and when standard error is already
// there, it does nothing.
void reachCallersConsole();
