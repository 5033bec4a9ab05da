// Linked against the real libhidapi-libusb; run with the emulator preloaded. Prints
// "<path> <serial>" (or "<path> open failed") for every bar and paints each one.
#include <hidapi/hidapi.h>

#include <cstdio>

#include "lumen-lib/protocol.h"

int main() {
    if (hid_init() != 0)
        return 1;
    hid_device_info* bars = hid_enumerate(0x26F3, 0x1000);
    for (hid_device_info* bar = bars; bar != nullptr; bar = bar->next) {
        hid_device* handle = hid_open_path(bar->path);
        if (handle == nullptr) {
            std::printf("%s open failed\n", bar->path);
            continue;
        }
        char* serial = getSerial(handle);
        std::printf("%s %s\n", bar->path, serial);
        delete[] serial;
        unsigned char color[24];
        for (int i = 0; i < 24; ++i)
            color[i] = static_cast<unsigned char>(i + 1);
        setColor(handle, color, 77);
        hid_close(handle);
    }
    hid_free_enumeration(bars);
    hid_exit();
    return 0;
}
