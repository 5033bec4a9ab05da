/*
 * Runs the daemon binary under posix_spawn with its three standard streams on pipes and an
 * environment that preloads the bar emulator. A reader thread copies standard output and standard
 * error into two strings. One mutex guards those strings, and one condition variable signals every
 * change, so waitFor and waitExit can block on it. Connection is a loopback TCP client that
 * buffers what it receives and cuts the buffer into reply blocks. Session pairs a Daemon with a
 * Connection and follows each command with a marker line. The marker's error message on standard
 * error shows where that command's stderr text and report-log entries end. The remaining helpers
 * build the expected report hex and temporary files.
 */
#include "daemon_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// POSIX defines environ but no header declares it; environment() copies the parent's entries from
// it.
extern char** environ;

namespace lumend::test {

namespace {

// port() parses the decimal number that follows this prefix in the banner.
constexpr std::string_view bannerStart = "listening on stdin and tcp ";

// Clamps at zero because poll treats a negative timeout as an infinite wait.
int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Two lowercase digits per byte, high nibble first: {0x4c, 0x07} gives "4c07"; size 0 gives "".
std::string hex(const unsigned char* bytes, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Copies the parent environment without the six listed names, then appends the harness's own
// values, so the child sees each of those names at most once. LUMEN_EMU_FILE and DISABLE_READ are
// only removed, never set.
std::vector<std::string> environment(const Launch& launch, const std::string& logPath) {
    static const char* const overridden[] = {"LD_PRELOAD",    "LUMEN_EMU_BARS", "LUMEN_EMU_FILE",
                                             "LUMEN_EMU_LOG", "DEBUG",          "DISABLE_READ"};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        bool keep = true;
        for (const char* name : overridden) {
            // The name is everything before the first '=': "DEBUG=1" compares as "DEBUG" and is
            // dropped. An entry without '=' is compared whole.
            keep = keep && entry.substr(0, entry.find('=')) != name;
        }
        if (keep) {
            env.emplace_back(entry);
        }
    }
    // An empty Launch::preload falls back to the bar emulator library.
    env.push_back("LD_PRELOAD=" + (launch.preload.empty() ? LUMEN_EMULATOR_PATH : launch.preload));
    env.push_back("LUMEN_EMU_BARS=" + launch.bars);
    // The log path is empty unless Launch::reportLog asked for one.
    if (!logPath.empty()) {
        env.push_back("LUMEN_EMU_LOG=" + logPath);
    }
    if (launch.debug) {
        // DEBUG is set with an empty value; the child only sees that it exists.
        env.push_back("DEBUG=");
    }
    return env;
}

// Returns a null-terminated array of pointers into `texts`. `texts` must stay alive and unchanged
// until posix_spawn has used the array.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& t : texts) {
        result.push_back(t.data());
    }
    result.push_back(nullptr);
    return result;
}

// mkstemp creates a uniquely named empty file and writes its name over the XXXXXX. The descriptor
// is closed at once and the file is reused later by path.
std::string tempPath(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        ::close(fd);
    }
    return pattern;
}

}  // namespace

Daemon::Daemon(Launch launch) {
    if (launch.reportLog) {
        _logPath = tempPath("lumend-reports");
    }
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 copies made for
    // descriptors 0 to 2 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the stdin read end and the stdout and stderr write ends.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);

    // Default signal handling whatever the test runner ignores, SIGPIPE in particular.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // An empty mask keeps the signal() calls from being blocked by a mask the spawning thread
    // might pass on.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // argv[0] is the binary path, followed by Launch::args unchanged.
    std::vector<std::string> argv{LUMEND_PATH};
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env = environment(launch, _logPath);
    std::vector<char*> argvp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    const int spawned =
        posix_spawn(&_pid, LUMEND_PATH, &actions, nullptr, argvp.data(), envp.data());
    // The parent must close its copies of the child's ends below. Otherwise the output pipes never
    // reach end of file after the child exits, and readOutput never finishes.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    _stdin = in[1];
    _stdout = out[0];
    _stderr = err[0];
    // After a failed spawn, _pid is -1, so the destructor neither kills nor waits. The reader
    // still ends, because the write ends are already closed.
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << std::strerror(spawned);
        _pid = -1;
    }
    // The read end is closed, so the daemon's writes to standard output hit a broken pipe. SIGPIPE
    // keeps its default action, as set above.
    if (launch.closeStdout) {
        ::close(_stdout);
        _stdout = -1;
    }
    // Closing the write end makes the daemon's first read from standard input return end of file.
    if (!launch.keepStdinOpen) {
        ::close(_stdin);
        _stdin = -1;
    }
    // Started last because the reader reads _stdout and _stderr only once, when it starts.
    _reader = std::thread([this] { readOutput(); });
}

// The order matters: first the child is reaped or killed, then stdin is closed, then the reader is
// joined (it ends only when the child's pipe ends close), and only then are the read ends closed.
// Closing them before the join would pull them out from under the running poll.
Daemon::~Daemon() {
    // A 0ms waitExit checks once without sleeping. It returns nullopt only while the child still
    // runs.
    if (_pid > 0 && !waitExit(0ms)) {
        kill(_pid, SIGKILL);
        waitExit(patience);
    }
    if (_stdin >= 0) {
        ::close(_stdin);
    }
    if (_reader.joinable()) {
        _reader.join();
    }
    if (_stdout >= 0) {
        ::close(_stdout);
    }
    ::close(_stderr);
    if (!_logPath.empty()) {
        std::remove(_logPath.c_str());
    }
}

// Polls both read ends until each one reports end of file or an error. A closed stream gets fd -1,
// which poll ignores. A failing poll also ends the loop. Each chunk is appended under the mutex
// and wakes all waiters. _outputClosed is set last, so waiters can stop early.
void Daemon::readOutput() {
    pollfd fds[2] = {{_stdout, POLLIN, 0}, {_stderr, POLLIN, 0}};
    int open = 0;
    for (pollfd& fd : fds) {
        open += fd.fd >= 0 ? 1 : 0;
    }
    char chunk[4096];
    // Timeout -1 blocks until one of the pipes has data or hangs up.
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            // A hang-up shows in revents too; the read that follows then returns 0 and closes the
            // stream.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
            // The read runs without the lock; only the append and the close bookkeeping hold it.
            std::lock_guard<std::mutex> guard(_mutex);
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? _out : _err).append(chunk, static_cast<std::size_t>(n));
            }
            _changed.notify_all();
        }
    }
    std::lock_guard<std::mutex> guard(_mutex);
    _outputClosed = true;
    _changed.notify_all();
}

// The wait ends when the text appears at or after `from`, or when the output has closed. The
// second find makes a closed stream without the text return false at once instead of after
// `timeout`. `stream` is _out or _err, and it is read only while the lock is held.
bool Daemon::waitFor(const std::string& stream, std::string_view text, Duration timeout,
                     std::size_t from) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, timeout, [&] {
        return stream.find(text, from) != std::string::npos || _outputClosed;
    }) && stream.find(text, from) != std::string::npos;
}

bool Daemon::waitForStderr(std::string_view text, Duration timeout, std::size_t from) {
    return waitFor(_err, text, timeout, from);
}

bool Daemon::waitForStdout(std::string_view text, Duration timeout) {
    return waitFor(_out, text, timeout, 0);
}

// Returns a copy taken under the lock, so later appends cannot change it.
std::string Daemon::stderrText() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _err;
}

std::string Daemon::stdoutText() {
    std::lock_guard<std::mutex> guard(_mutex);
    return _out;
}

// Waits for the banner's end, then lets atoi read the digits after the prefix. For "listening on
// stdin and tcp 4242 . Type help..." it returns 4242, because atoi stops at the space.
int Daemon::port() {
    if (!waitForStderr(" . Type help for command list.\n")) {
        ADD_FAILURE() << "no banner; standard error was:\n" << stderrText();
        return -1;
    }
    const std::string err = stderrText();
    const std::size_t at = err.find(bannerStart);
    return at == std::string::npos ? -1 : std::atoi(err.c_str() + at + bannerStart.size());
}

// ASSERT_* returns from this void function on failure. One write call is made, so a short write
// fails the test.
void Daemon::writeStdin(std::string_view text) {
    ASSERT_GE(_stdin, 0);
    ASSERT_EQ(write(_stdin, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void Daemon::signal(int number) {
    kill(_pid, number);
}

// Polls waitpid every 5ms until the deadline; a 0ms timeout still makes one check. The status is
// cached in _exit because a reaped pid cannot be waited for again. A death by signal maps to 128 +
// signal, for example SIGKILL (9) gives 137.
std::optional<int> Daemon::waitExit(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!_exit) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            _exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    if (_exit) {
        // Everything the process wrote is read once its end of the pipes is closed.
        std::unique_lock<std::mutex> lock(_mutex);
        // Waits at most patience for the reader to finish, so that _out and _err are complete
        // after a known exit.
        _changed.wait_for(lock, patience, [this] { return _outputClosed; });
    }
    return _exit;
}

// Rereads the whole log each time; Session therefore uses differences in its length. Each line
// holds three whitespace-separated fields: path, length and hex bytes. The length is dropped. A
// missing file gives an empty list, and every line, even a blank one, gives an entry.
std::vector<std::pair<std::string, std::string>> Daemon::reports() {
    std::vector<std::pair<std::string, std::string>> result;
    std::ifstream log(_logPath);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        std::string path, length, bytes;
        fields >> path >> length >> bytes;
        result.emplace_back(path, bytes);
    }
    return result;
}

// Keeps the log order and drops the path.
std::vector<std::string> Daemon::reports(std::string_view path) {
    std::vector<std::string> result;
    for (auto& [where, bytes] : reports()) {
        if (where == path) {
            result.push_back(std::move(bytes));
        }
    }
    return result;
}

// Connects to 127.0.0.1. If connect fails, the test failure is recorded, the descriptor is kept,
// and later sends return false.
Connection::Connection(int port) {
    _fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "connect to port " << port << ": " << std::strerror(errno);
    }
}

Connection::~Connection() {
    close();
}

// Safe to call twice: _fd is -1 once closed, and the destructor calls it again.
void Connection::close() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

// Loops over partial sends. MSG_NOSIGNAL turns a vanished peer into an error return instead of a
// SIGPIPE that would end the test process.
bool Connection::send(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A poll timeout or poll error returns true with nothing read. Only end of stream or a recv error
// returns false. Each call reads at most 4096 bytes.
bool Connection::fill(Duration timeout) {
    pollfd fd{_fd, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) {
        return true;
    }
    char chunk[4096];
    const ssize_t n = recv(_fd, chunk, sizeof chunk, 0);
    if (n <= 0) {
        return false;
    }
    _buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::string Connection::reply(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A reply ends with an empty line; the empty reply is that line alone.
        const std::size_t end = _buffer.rfind('\n', 0) == 0 ? 0 : _buffer.find("\n\n");
        if (end != std::string::npos) {
            // "\n" alone gives length 1. For "0\n1\n\nrest", end is 3 and the block "0\n1\n\n" is
            // 5 bytes long; "rest" stays for the next reply.
            const std::size_t length = end == 0 ? 1 : end + 2;
            std::string block = _buffer.substr(0, length);
            _buffer.erase(0, length);
            return block;
        }
        const int left = remainingMs(deadline);
        // On timeout or end of stream, a partial block stays in _buffer and the caller gets "".
        if (left == 0 || !fill(Duration(left))) {
            return {};
        }
    }
}

// The send result is ignored; a dead connection shows up as an empty reply.
std::string Connection::ask(std::string_view line) {
    send(std::string(line) + "\n");
    return reply();
}

// Reads until the deadline or end of stream, then hands over the whole buffer, including leftovers
// from reply(). With 0ms no read happens, so only bytes that are already buffered are returned.
std::string Connection::received(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (remainingMs(deadline) > 0 && fill(Duration(remainingMs(deadline)))) {
    }
    return std::exchange(_buffer, {});
}

// Data that arrives meanwhile goes into the buffer and the wait goes on. Only end of stream or an
// error counts as closed.
bool Connection::closedByDaemon(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (remainingMs(deadline) > 0) {
        if (!fill(Duration(remainingMs(deadline)))) {
            return true;
        }
    }
    return false;
}

// Records how far stderr and the report log reached, sends the line, then sends a marker that is
// no command. The daemon's "invalid command" message for the marker shows that it has got past the
// line, so stderr and the log are sliced from the recorded points.
Outcome Session::run(std::string_view line, bool replies) {
    const std::size_t errBefore = _daemon.stderrText().size();
    const std::size_t reportsBefore = _daemon.reports().size();
    Outcome outcome;
    _connection.send(std::string(line) + "\n");
    if (replies) {
        outcome.reply = _connection.reply();
    }
    // For the third call, `mark` is "invalid command mark3\n" and only "mark3\n" is sent. The
    // counter keeps an earlier marker from matching.
    const std::string mark = "invalid command mark" + std::to_string(++_marks) + "\n";
    _connection.send(mark.substr(std::string_view("invalid command ").size()));
    if (!_daemon.waitForStderr(mark, patience, errBefore)) {
        ADD_FAILURE() << "no marker after " << line;
        return outcome;
    }
    const std::string err = _daemon.stderrText();
    // Takes the text between the start point and the marker. From "invalid command Dump\ninvalid
    // command mark2\n" it keeps "invalid command Dump\n".
    outcome.err = err.substr(errBefore, err.find(mark, errBefore) - errBefore);
    if (!replies) {
        outcome.reply = _connection.received(0ms);
    }
    auto reports = _daemon.reports();
    outcome.reports.assign(reports.begin() + static_cast<std::ptrdiff_t>(reportsBefore),
                           reports.end());
    return outcome;
}

// Gives 32 bytes as 64 hex digits: "00", 48 colour digits, then 7 bytes whose first holds the
// brightness cut to 8 bits. Brightness 300 becomes 0x2c, and the tail is "2c000000000000".
std::string colorReport(std::string_view colours48, unsigned brightness) {
    unsigned char tail[7] = {static_cast<unsigned char>(brightness)};
    return "00" + std::string(colours48) + hex(tail, sizeof tail);
}

// Gives the code byte followed by 31 zero bytes: plainReport(3) is "03" and 62 zeros.
std::string plainReport(unsigned code) {
    unsigned char report[32] = {static_cast<unsigned char>(code)};
    return hex(report, sizeof report);
}

TempFile::TempFile(std::string_view contents) : _path(tempPath("lumend-commands")) {
    // The temporary stream writes and closes at the end of this statement, so the file is complete
    // before the constructor returns.
    std::ofstream(_path, std::ios::binary) << contents;
}

TempFile::~TempFile() {
    std::remove(_path.c_str());
}

}  // namespace lumend::test
