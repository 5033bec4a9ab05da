// The TCP listener and the connections that carry the text protocol.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstddef>
#include <memory>

namespace lumend {

// The event loop: every accept, read and command runs on the thread that runs it.
extern boost::asio::io_context io;
extern std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor;

// A line longer than this without its line end closes the connection.
constexpr std::size_t maxLineLength = 64 * 1024;

// Listens on 0.0.0.0 at the low 16 bits of `port` and arms the first accept; returns the bound
// port. Raises boost::system::system_error when the listener cannot be opened.
int startListener(int port);

// Asks the event loop to stop; called by the termination signal handler.
void onSignal(int signal);

}  // namespace lumend
