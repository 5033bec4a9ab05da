// Paints through a running daemon: one "devices" request at connect, then one "color" line
// per device update. Every call blocks on the caller's thread.
#include "lumen/net_client.h"

#include "lumen/message.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <istream>

namespace lumen {

namespace asio = boost::asio;
using asio::ip::tcp;

class NetClientImpl {
  public:
    NetClientImpl() : s(io) {}

    asio::io_context io;
    tcp::socket s;
    std::vector<std::string> devices;
    // Reused for every request so that painting does not allocate once it has grown.
    std::string request;
};

NetClient::NetClient() : _p(std::make_unique<NetClientImpl>()) {}

NetClient::~NetClient() = default;

void NetClient::connect(const std::string& host, const std::string& port) {
    tcp::resolver resolver(_p->io);
    asio::connect(_p->s, resolver.resolve(host, port));
    asio::write(_p->s, asio::buffer("devices\n", 8));

    asio::streambuf received;
    std::istream lines(&received);
    std::string line;
    for (;;) {
        asio::read_until(_p->s, received, '\n');
        std::getline(lines, line);
        if (line.empty())
            break;
        message("got '", line, '\n');
        _p->devices.push_back(line);
    }
    message("finished\n");
}

const std::vector<std::string>& NetClient::devices() {
    return _p->devices;
}

void NetClient::setColor(const std::string& serial, const DeviceColor& color) {
    std::string& request = _p->request;
    request.assign("color ");
    request.append(color.toString());
    request.append(" 255 ");
    request.append(serial);
    request.push_back('\n');
    asio::write(_p->s, asio::buffer(request));
}

}  // namespace lumen
