// Test harness: runs the real lumend binary with the bar emulator preloaded, captures its
// standard streams, and talks to it over loopback TCP.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lumend::test {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

inline constexpr Duration patience = 5000ms;

struct Launch {
    std::vector<std::string> args;  // after the program name
    std::string bars;               // LUMEN_EMU_BARS; empty: no bars
    bool debug = false;             // set DEBUG
    bool reportLog = false;         // record every report the bars receive
    bool keepStdinOpen = false;     // otherwise standard input is at its end from the start
    bool closeStdout = false;       // nobody reads standard output
    std::string preload;            // a library preloaded instead of the bar emulator
};

class Daemon {
  public:
    explicit Daemon(Launch launch);
    ~Daemon();
    Daemon(const Daemon&) = delete;
    Daemon& operator=(const Daemon&) = delete;

    // The port of the banner; fails the test when no banner comes.
    int port();
    // Waits until standard error (or output) holds `text`, counting from `from`.
    bool waitForStderr(std::string_view text, Duration timeout = patience, std::size_t from = 0);
    bool waitForStdout(std::string_view text, Duration timeout = patience);
    std::string stderrText();
    std::string stdoutText();

    void writeStdin(std::string_view text);
    void signal(int number);
    // Exit status, or 128 + signal number when killed; nullopt when still running.
    std::optional<int> waitExit(Duration timeout = patience);

    // Every report the bars received, in order: the bar's path and the bytes in hex.
    std::vector<std::pair<std::string, std::string>> reports();
    // Reports received by the bar at `path`, each as lowercase hex of the bytes received.
    std::vector<std::string> reports(std::string_view path);

  private:
    void readOutput();
    bool waitFor(const std::string& stream, std::string_view text, Duration timeout,
                 std::size_t from);

    pid_t _pid = -1;
    int _stdin = -1;
    int _stdout = -1;
    int _stderr = -1;
    std::string _logPath;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _out;
    std::string _err;
    bool _outputClosed = false;
    std::thread _reader;
    std::optional<int> _exit;
};

// A blocking loopback client of the daemon.
class Connection {
  public:
    explicit Connection(int port);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when the daemon closed or reset the connection.
    bool send(std::string_view text);
    // One reply block, up to and including its terminating empty line; empty on timeout.
    std::string reply(Duration timeout = patience);
    // Sends one line and returns its reply.
    std::string ask(std::string_view line);
    // Waits for whatever arrives within `timeout` (nothing expected in most tests).
    std::string received(Duration timeout);
    // True when the daemon closes the connection within `timeout`.
    bool closedByDaemon(Duration timeout = patience);
    void close();

  private:
    // Reads what is there, waiting up to `timeout`; false at end of stream.
    bool fill(Duration timeout);

    int _fd = -1;
    std::string _buffer;
};

// What one command line did.
struct Outcome {
    std::string reply;  // what the connection received
    std::string err;    // what the daemon wrote on standard error
    std::vector<std::pair<std::string, std::string>> reports;  // (path, bytes) the bars got
};

// Runs command lines on one connection and collects what each one did. Every line is followed
// by a marker line whose error message shows that the line has finished.
class Session {
  public:
    explicit Session(Daemon& daemon) : _daemon(daemon), _connection(daemon.port()) {}

    Outcome run(std::string_view line, bool replies = false);
    Connection& connection() { return _connection; }

  private:
    Daemon& _daemon;
    Connection _connection;
    int _marks = 0;
};

// The 32-byte report of a colour command as the bar receives it, in hex.
std::string colorReport(std::string_view colours48, unsigned brightness);
// The report of a command without payload (code only), in hex.
std::string plainReport(unsigned code);

// A temporary file with the given contents, removed with the object.
class TempFile {
  public:
    explicit TempFile(std::string_view contents);
    ~TempFile();
    const std::string& path() const { return _path; }

  private:
    std::string _path;
};

}  // namespace lumend::test
