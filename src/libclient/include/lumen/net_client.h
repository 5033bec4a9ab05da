// A Client that paints through a running daemon over its text protocol.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lumen/client.h"

namespace lumen {

class NetClientImpl;

class NetClient : public Client {
  public:
    NetClient();
    ~NetClient() override;

    // Resolves, connects and reads the daemon's device list; errors are system errors.
    void connect(const std::string& host, const std::string& port);
    const std::vector<std::string>& devices() override;
    void setColor(const std::string& serial, const DeviceColor& color) override;

    std::unique_ptr<NetClientImpl> _p;
};

}  // namespace lumen
