// What the soak tests read about the daemon process from /proc.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace lumend::test {

// The newest child of this process running lumend, or -1.
pid_t daemonPid();
// Resident set size in KiB, or 0 when the process is gone.
std::size_t residentKiB(pid_t pid);
// True in a build whose allocator is replaced by a sanitizer's: resident sizes then say little
// about the daemon's own memory use (the sanitizer quarantines freed blocks).
constexpr bool sanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

}  // namespace lumend::test
