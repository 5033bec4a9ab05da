// The command interpreter of the text protocol.
#pragma once

#include <string>
#include <string_view>

namespace lumend {

// Executes one command line (without its line end). A command that replies appends its whole
// reply, ending with an empty line, to `reply`; every other outcome goes to standard error.
// Never throws a standard error: failures of a command are reported on standard error.
void processCommand(std::string_view command, std::string& reply);

}  // namespace lumend
