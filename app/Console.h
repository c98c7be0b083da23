// Where the viewer's few messages go on a system that gives a windowed program no console.
#pragma once

// A Windows program built without a console window starts without a
// standard output and error unless its caller redirected them. Before a
// message or the help, this connects those missing to the console of the
// command that started the program, if there is one; elsewhere, and when
// both are already there, it does nothing.
void reachCallersConsole();
