// Load program for lumend: starts the daemon in fake mode on a loopback port and measures
//  - round trips per second of "devices" on one connection, one line at a time;
//  - pipelined lines per second of "wset" on a Digit widget.
// Usage: lumend-load [SECONDS_PER_MEASURE] (default 2; bounded to 1..30).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Declared so that posix_spawn can hand this process's environment to the daemon.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

// Starts lumend with 5 fake devices and returns the port of its banner.
int startDaemon(pid_t& pid) {
    // The daemon's stderr is sent into this pipe: the child duplicates the write end onto
    // descriptor 2 and closes the read end.
    int err[2];
    if (pipe(err) != 0) {
        fail("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    char* argv[] = {const_cast<char*>(LUMEND_PATH), const_cast<char*>("-n"),
                    const_cast<char*>("-f"), const_cast<char*>("5"), nullptr};
    if (posix_spawn(&pid, LUMEND_PATH, &actions, nullptr, argv, environ) != 0) {
        fail("posix_spawn");
    }
    // The parent drops its write end so that read returns 0 if the daemon exits before printing
    // its banner; otherwise the loop would block forever.
    close(err[1]);
    std::string banner;
    char c;
    // Reads one byte at a time and stops at the first newline or at end of input, so nothing after
    // the banner line is consumed.
    while (banner.find('\n') == std::string::npos && read(err[0], &c, 1) == 1) {
        banner += c;
    }
    const std::string start = "listening on stdin and tcp ";
    const auto at = banner.find(start);
    if (at == std::string::npos) {
        std::fprintf(stderr, "no banner: %s\n", banner.c_str());
        std::exit(1);
    }
    // atoi stops at the first non-digit, so "listening on stdin and tcp 4567 …" yields 4567.
    return std::atoi(banner.c_str() + at + start.size());
}

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("connect");
    }
    const int one = 1;
    // With TCP_NODELAY each short request line is sent at once instead of being held back to merge
    // with later data, which matters for one-line round trips.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void sendAll(int fd, const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        // A send that moves no bytes, or fails, ends the program through fail.
        if (n <= 0) {
            fail("send");
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Reads until the reply's terminating empty line.
void readReply(int fd) {
    // The reply ends at an empty line, meaning a newline that is either the first byte read or
    // follows another newline; with "a\nb\n\n" it returns on the last byte. Any bytes after that
    // in the same recv are dropped, so only one reply may be outstanding when this is called.
    char buffer[256];
    char last[2] = {0, 0};
    bool first = true;
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            fail("recv");
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n' && (first || last[1] == '\n')) {
                return;
            }
            first = false;
            last[0] = last[1];
            last[1] = c;
        }
    }
}

double roundTrips(int fd, double seconds) {
    // Only whole round trips are counted, so the last one may end after `end`; the rate divides by
    // the time that actually passed.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    long count = 0;
    while (Clock::now() < end) {
        sendAll(fd, "devices\n");
        readReply(fd);
        ++count;
    }
    return count / std::chrono::duration<double>(Clock::now() - start).count();
}

double pipelinedLines(int fd, double seconds) {
    sendAll(fd, "wcreate d Digit 0 0 0 0 0\n");
    std::string batch;
    constexpr int batchLines = 1000;
    for (int i = 0; i < batchLines; ++i) {
        // 1000 lines cycling through the digits 0 to 9.
        batch += "wset d " + std::to_string(i % 10) + "\n";
    }
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    long lines = 0;
    while (Clock::now() < end) {
        sendAll(fd, batch);
        // Only the wset lines are counted, not the "devices" line that follows each batch.
        lines += batchLines;
        // One reply per batch keeps the pipe full but bounded.
        sendAll(fd, "devices\n");
        readReply(fd);
    }
    return lines / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    // Clamps the duration: 0.5 becomes 1, 45 becomes 30, and text that atof reads as 0 becomes 1.
    seconds = seconds < 1 ? 1 : seconds > 30 ? 30 : seconds;
    pid_t pid = 0;
    const int port = startDaemon(pid);
    const int fd = connectTo(port);
    std::printf("devices round trips per second (fake mode, 5 devices): %.0f\n",
                roundTrips(fd, seconds));
    std::printf("pipelined wset lines per second (Digit, fake mode):    %.0f\n",
                pipelinedLines(fd, seconds));
    close(fd);
    // The daemon is stopped only after both measures. Its exit status becomes this program's; if a
    // signal ended it, the result is 1.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
