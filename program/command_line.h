#pragma once
// The program's command line as the windows see it. The toolkit and the web engine are given no
// part of it: they read options of their own from the arguments they get (-style, -reverse,
// --webEngineArgs), and the program's only argument is a path.

#include <QString>

// The arguments after the program's name, joined by single blanks; empty when there are none.
QString CommandLineOf(int argc, const char* const* argv);
