#include "connections.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/socket_base.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <cstring>
#include <string>

#include "diagnostics.h"
#include "interpreter.h"

namespace lumend {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

asio::io_context io;
std::unique_ptr<tcp::acceptor> acceptor;

namespace {

void acceptOne();

// Set when an accept failed; the next connection to close starts accepting again.
bool acceptPaused = false;

// One client connection; it lives as long as a read or write on it is pending.
struct Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    ~Connection() {
        if (acceptPaused && !io.stopped()) {
            acceptPaused = false;
            asio::post(io, acceptOne);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    tcp::socket socket;
    // One byte more than the longest line, for its line end.
    asio::streambuf input{maxLineLength + 1};
    std::string line;   // the command being run, reused from line to line
    std::string reply;  // its reply, reused likewise
};

void readNext(std::shared_ptr<Connection> connection);

// Lines that arrived together run in one turn and their replies leave in one write, up to
// these bounds; then the connection waits for that write and the others get their turn.
constexpr int batchLines = 256;
constexpr std::size_t batchReplyBytes = 64 * 1024;

// Moves the next whole line of the buffer, without its line end, into `line`; false when the
// buffer holds no line end.
bool takeLine(Connection& c) {
    const char* data = static_cast<const char*>(c.input.data().data());
    const auto* end = static_cast<const char*>(std::memchr(data, '\n', c.input.size()));
    if (end == nullptr) {
        return false;
    }
    c.line.assign(data, end);
    c.input.consume(static_cast<std::size_t>(end - data) + 1);
    return true;
}

// The reply has left, or the client is gone.
void replied(const std::shared_ptr<Connection>& connection, const error_code& error) {
    if (error) {
        message("connection lost: ", error.message(), '\n');
        return;
    }
    readNext(connection);
}

void readMsg(const std::shared_ptr<Connection>& connection, const error_code& error) {
    if (error == asio::error::not_found) {
        message("connection closed: line longer than ", maxLineLength, " bytes\n");
        return;
    }
    if (error) {
        message("connection lost: ", error.message(), '\n');
        return;
    }
    Connection& c = *connection;
    c.reply.clear();
    // The read ended with a whole line; more may have come with it.
    for (int lines = 0; lines < batchLines && c.reply.size() < batchReplyBytes && takeLine(c);
         ++lines) {
        processCommand(c.line, c.reply);
    }
    if (c.reply.empty()) {
        readNext(connection);
        return;
    }
    // Most replies fit the socket's buffer: written at once, they cost no trip through the
    // event loop. What does not fit waits for the client, but the event loop does not: a
    // client that does not read its replies holds up only itself.
    error_code writeError;
    const std::size_t written = c.socket.write_some(asio::buffer(c.reply), writeError);
    if (writeError ? writeError != asio::error::would_block : written == c.reply.size()) {
        replied(connection, writeError);
        return;
    }
    asio::async_write(
        c.socket, asio::buffer(c.reply) + written,
        [connection](const error_code& error, std::size_t) { replied(connection, error); });
}

void readNext(std::shared_ptr<Connection> connection) {
    Connection& c = *connection;
    asio::async_read_until(
        c.socket, c.input, '\n',
        [connection = std::move(connection)](const error_code& error, std::size_t) {
            readMsg(connection, error);
        });
}

void acceptOne() {
    acceptor->async_accept([](const error_code& error, tcp::socket socket) {
        if (!error) {
            // Replies leave at once rather than waiting for the client's acknowledgement.
            error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            socket.non_blocking(true, ignored);
            readNext(std::make_shared<Connection>(std::move(socket)));
            acceptOne();
            return;
        }
        message("accept error ", error.message(), '\n');
        // Running out of descriptors passes when a connection closes: accepting resumes then.
        acceptPaused = true;
    });
}

}  // namespace

int startListener(int port) {
    const tcp::endpoint endpoint(tcp::v4(), static_cast<unsigned short>(port & 0xFFFF));
    auto listener = std::make_unique<tcp::acceptor>(io);
    listener->open(endpoint.protocol());
    listener->set_option(asio::socket_base::reuse_address(true));
    listener->bind(endpoint);
    listener->listen(asio::socket_base::max_listen_connections);
    acceptor = std::move(listener);
    acceptOne();
    return acceptor->local_endpoint().port();
}

void onSignal(int) {
    io.stop();
}

}  // namespace lumend
