// lumen-load: drives one line-protocol server over one loopback connection and reports
// completed requests per second. The same code drives lumend and a reference server: only the
// request text, the end-of-reply marker and the pipeline depth differ.
//
//   lumen-load -p PORT -r REQUEST -e END [-d DEPTH] [-t SECONDS] [-n UNITS]
//              [-s SILENT -k COUNT] [-m MARKERS]
//
// A unit is COUNT copies of SILENT (e.g. "wset d 7\n") followed by REQUEST; its replies hold
// MARKERS ends of reply END in all (default 1: only REQUEST replies). DEPTH units are kept
// in flight. Texts take the escapes
// \n, \r, \t and \\. The result is one line: units, seconds, units/s and lines/s.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

struct Settings {
    int port = 0;
    std::string request;
    std::string end;
    std::string silent;
    long silentCount = 0;
    long depth = 1;
    long markers = 1;  // ends of reply per unit
    double seconds = 2;
    long units = 0;  // 0: as many as fit in `seconds`
};

[[noreturn]] void usage() {
    std::fputs(
        "usage: lumen-load -p PORT -r REQUEST -e END [-d DEPTH] [-t SECONDS] [-n UNITS] "
        "[-s SILENT -k COUNT] [-m MARKERS]\n",
        stderr);
    std::exit(2);
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "lumen-load: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
    }
    return out;
}

Settings readSettings(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const char* value = argv[i + 1];
        if (option == "-p") {
            s.port = std::atoi(value);
        } else if (option == "-r") {
            s.request = unescape(value);
        } else if (option == "-e") {
            s.end = unescape(value);
        } else if (option == "-s") {
            s.silent = unescape(value);
        } else if (option == "-k") {
            s.silentCount = std::atol(value);
        } else if (option == "-d") {
            s.depth = std::atol(value);
        } else if (option == "-t") {
            s.seconds = std::atof(value);
        } else if (option == "-n") {
            s.units = std::atol(value);
        } else if (option == "-m") {
            s.markers = std::atol(value);
        } else {
            usage();
        }
    }
    if (argc % 2 == 0 || s.port <= 0 || s.request.empty() || s.end.empty() || s.depth < 1 ||
        s.markers < 1 || s.silentCount < 0 || (s.seconds <= 0 && s.units <= 0)) {
        usage();
    }
    return s;
}

int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        fail("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("connect");
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("send");
        }
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
}

// Counts end markers in a byte stream that arrives in pieces of any size.
class MarkerCounter {
  public:
    explicit MarkerCounter(std::string marker) : _marker(std::move(marker)) {}

    long feed(const char* data, std::size_t size) {
        long found = 0;
        for (std::size_t i = 0; i < size; ++i) {
            // Markers are short runs of line ends: fall back to the longest matched prefix.
            while (_matched > 0 && data[i] != _marker[_matched]) {
                _matched = fallback(_matched);
            }
            if (data[i] == _marker[_matched] && ++_matched == _marker.size()) {
                ++found;
                _matched = 0;
            }
        }
        return found;
    }

  private:
    // The longest proper prefix of the marker that is also a suffix of its first `matched`.
    std::size_t fallback(std::size_t matched) const {
        for (std::size_t k = matched - 1; k > 0; --k) {
            if (_marker.compare(0, k, _marker, matched - k, k) == 0) {
                return k;
            }
        }
        return 0;
    }

    std::string _marker;
    std::size_t _matched = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const Settings s = readSettings(argc, argv);
    std::string unit;
    for (long i = 0; i < s.silentCount; ++i) {
        unit += s.silent;
    }
    unit += s.request;
    const long linesPerUnit = std::count(unit.begin(), unit.end(), '\n');
    // Up to `depth` units leave in one send.
    std::string batch;
    for (long i = 0; i < s.depth; ++i) {
        batch += unit;
    }

    const int fd = connectLoopback(s.port);
    MarkerCounter counter(s.end);
    char input[64 * 1024];
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(s.seconds > 0 ? s.seconds : 1e9));
    long sent = std::min(s.depth, s.units > 0 ? s.units : s.depth);
    long done = 0;
    long markersSeen = 0;
    sendAll(fd, batch.data(), static_cast<std::size_t>(sent) * unit.size());
    while (done < sent) {
        const ssize_t got = ::recv(fd, input, sizeof input, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "lumen-load: the server closed the connection after %ld units\n",
                         done);
            return 1;
        }
        markersSeen += counter.feed(input, static_cast<std::size_t>(got));
        const long completed = markersSeen / s.markers - done;
        done += completed;
        // Refill the pipeline while time and units remain.
        long more = completed;
        if (s.units > 0) {
            more = std::min(more, s.units - sent);
        }
        if (more > 0 && Clock::now() < deadline) {
            sendAll(fd, batch.data(), static_cast<std::size_t>(more) * unit.size());
            sent += more;
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    std::printf("units=%ld seconds=%.3f units_per_s=%.0f lines_per_s=%.0f\n", done, elapsed,
                done / elapsed, done * linesPerUnit / elapsed);
    return 0;
}
