// The process's command line as one text, the way the engine reads switches from it:
// the program path and then each argument, arguments with blanks in double quotes.
#pragma once

#include <string>

namespace port {

std::string GetProcessCommandLine();

}  // namespace port
