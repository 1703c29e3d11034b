// How a desktop reads the Exec value of a .desktop entry, for the tests of the entries the
// game writes.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The arguments of an Exec value: the value's own escapes first (\\ is one backslash; any
// other escape fails the test), then the quoting (\" \` \$ \\ inside quotes stand for
// themselves); %% is one percent sign, and any other % must start a field code.
std::vector<std::string> DesktopExecArguments(const std::string& value);

}  // namespace testsupport
