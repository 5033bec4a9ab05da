// Threads that feed commands to the daemon over loopback connections to its own port.
#pragma once

#include <string>
#include <vector>

namespace lumend {

// Sends the lines of standard input; a reply printer shows the replies on standard output.
void readStdin(int port);
// Sends the command files back to back, as one stream; replies are read and dropped.
void processFiles(int port, std::vector<std::string> files);

}  // namespace lumend
