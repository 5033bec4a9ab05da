// DeviceColor's colour texts: any text either gives a colour or the size error, and the text
// form of a colour reads back to the same colour.
#include <lumen/device_color.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned char brightness = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    lumen::DeviceColor color;
    try {
        color = lumen::DeviceColor(text, brightness);
    } catch (const std::runtime_error& e) {
        if (std::strcmp(e.what(), "Invalid color string size") != 0) {
            std::abort();
        }
        return 0;
    }
    const std::string form = color.toString();
    if (form.size() != 48 || form.find_first_not_of("0123456789abcdef") != std::string::npos) {
        std::abort();
    }
    const lumen::DeviceColor again(form, brightness);
    if (std::memcmp(again.colors, color.colors, sizeof color.colors) != 0 ||
        again.brightness != brightness) {
        std::abort();
    }
    return 0;
}
