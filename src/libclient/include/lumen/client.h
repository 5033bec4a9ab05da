// Where a group sends its colours: something that knows device names and sets one device.
#pragma once

#include <string>
#include <vector>

#include "lumen/device_color.h"

namespace lumen {

class Client {
  public:
    virtual ~Client() = default;
    virtual const std::vector<std::string>& devices() = 0;
    virtual void setColor(const std::string& serial, const DeviceColor& color) = 0;
};

}  // namespace lumen
