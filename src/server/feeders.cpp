#include "feeders.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <fstream>
#include <iostream>
#include <istream>
#include <memory>
#include <thread>

#include "diagnostics.h"

namespace lumend {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// A feeder's own blocking connection. Shared between the feeder and its reply reader, so
// that it outlives the feeder: the daemon sees it open until the process ends.
struct Link {
    asio::io_context context;
    tcp::socket socket{context};
};

std::shared_ptr<Link> connectTo(int port, const char* feeder) {
    auto link = std::make_shared<Link>();
    const tcp::endpoint daemon(asio::ip::address_v4::loopback(),
                               static_cast<unsigned short>(port & 0xFFFF));
    error_code error;
    link->socket.connect(daemon, error);
    if (error) {
        message(feeder, ": cannot connect to the daemon: ", error.message(), '\n');
        return nullptr;
    }
    return link;
}

bool send(Link& link, const char* data, std::size_t size, const char* feeder) {
    error_code error;
    asio::write(link.socket, asio::buffer(data, size), error);
    if (error) {
        message(feeder, ": write failed: ", error.message(), '\n');
        return false;
    }
    return true;
}

// Prints every reply line of the standard-input connection, the empty line that ends each
// reply included.
void writeStdOut(const std::shared_ptr<Link>& link) {
    asio::streambuf input;
    std::istream lines(&input);
    std::string line;
    error_code error;
    while (asio::read_until(link->socket, input, '\n', error) > 0 && !error) {
        std::getline(lines, line);
        std::cout << line << std::endl;
    }
}

// Reads and drops the replies to command-file lines, so that the daemon's reply writes never
// wait on this connection.
void dropReplies(const std::shared_ptr<Link>& link) {
    char sink[4096];
    error_code error;
    while (!error) {
        link->socket.read_some(asio::buffer(sink), error);
    }
}

}  // namespace

void readStdin(int port) {
    constexpr const char* feeder = "stdin feeder";
    const std::shared_ptr<Link> link = connectTo(port, feeder);
    if (!link) {
        return;
    }
    std::thread(writeStdOut, link).detach();
    std::string line;
    while (std::getline(std::cin, line)) {
        line += '\n';
        if (!send(*link, line.data(), line.size(), feeder)) {
            return;
        }
    }
}

void processFiles(int port, std::vector<std::string> files) {
    constexpr const char* feeder = "file feeder";
    const std::shared_ptr<Link> link = connectTo(port, feeder);
    if (!link) {
        return;
    }
    std::thread(dropReplies, link).detach();
    char block[512];
    for (const std::string& name : files) {
        std::ifstream file(name, std::ios::binary);
        while (file) {
            file.read(block, sizeof block);
            const auto count = static_cast<std::size_t>(file.gcount());
            if (count == 0) {
                break;
            }
            if (!send(*link, block, count, feeder)) {
                return;
            }
        }
    }
}

}  // namespace lumend
