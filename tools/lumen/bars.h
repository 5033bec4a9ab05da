// The bars plugged in, opened and named by their serial.
#pragma once

#include <hidapi/hidapi.h>

#include <string>
#include <vector>

namespace lumen_tool {

struct Bar {
    std::string path;
    std::string serial;  // 8 uppercase hexadecimal digits
    hid_device* handle = nullptr;
};

// Opens every bar, in path order, and reads its serial; closes them on destruction. A bar
// that cannot be opened is reported on standard error and left out.
class Bars {
  public:
    Bars();
    ~Bars();
    Bars(const Bars&) = delete;
    Bars& operator=(const Bars&) = delete;

    const std::vector<Bar>& all() const { return _bars; }
    // The bar whose serial is `serial` (normalised), or nullptr.
    const Bar* find(const std::string& serial) const;

  private:
    std::vector<Bar> _bars;
};

}  // namespace lumen_tool
