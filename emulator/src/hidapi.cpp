// The hidapi C API over the simulated bars. Same symbols as the real library, so the
// emulator can be linked into a test or preloaded in front of the real libhidapi-libusb.
#include <hidapi/hidapi.h>
#include <hidapi/hidapi_libusb.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "registry.h"

using lumen::emulator::Bar;
using lumen::emulator::kProductId;
using lumen::emulator::kVendorId;

// The shared_ptr keeps the bar alive while the handle exists, even if setBars replaces the
// registry's list. info is built on demand and freed by hid_close.
struct hid_device_ {
    std::shared_ptr<Bar> bar;
    bool nonblocking = false;
    hid_device_info* info = nullptr;
};

namespace {

const wchar_t kErrorText[] = L"lumen-emulator: device error";
const wchar_t kManufacturer[] = L"lumen emulator";
const wchar_t kProduct[] = L"RGB-8 bar";

// Uses malloc, so that hid_free_enumeration can release the copy with std::free. The copy includes
// the terminator.
wchar_t* wideCopy(const wchar_t* text) {
    const std::size_t size = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(size * sizeof(wchar_t)));
    std::wmemcpy(copy, text, size);
    return copy;
}

// Eight upper-case hex digits plus the terminator: serial 0xabc gives "00000ABC".
std::wstring serialText(const Bar& bar) {
    wchar_t text[9];
    std::swprintf(text, 9, L"%08X", static_cast<unsigned>(bar.config().serial));
    return text;
}

// calloc leaves next null and every unset field zero. Every string is heap-allocated so that
// hid_free_enumeration can free it.
hid_device_info* describe(const Bar& bar) {
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    info->path = strdup(bar.config().path.c_str());
    info->vendor_id = kVendorId;
    info->product_id = kProductId;
    info->serial_number = wideCopy(serialText(bar).c_str());
    info->release_number = 0x0100;
    info->manufacturer_string = wideCopy(kManufacturer);
    info->product_string = wideCopy(kProduct);
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

// An unknown path (null bar) and a bar set to fail_open both look like a failed open.
hid_device* openBar(std::shared_ptr<Bar> bar) {
    if (!bar || bar->config().failOpen)
        return nullptr;
    bar->opened();
    auto* device = new hid_device_;
    device->bar = std::move(bar);
    return device;
}

// A wanted id of 0 matches any id.
bool matches(unsigned short wanted, unsigned short actual) {
    return wanted == 0 || wanted == actual;
}

// wcsncpy does not terminate the text when it fills the buffer, so the last slot is forced to
// zero: maxlen 4 turns "RGB-8 bar" into "RGB".
int copyString(const wchar_t* text, wchar_t* string, std::size_t maxlen) {
    if (string == nullptr || maxlen == 0)
        return -1;
    std::wcsncpy(string, text, maxlen);
    string[maxlen - 1] = L'\0';
    return 0;
}

}  // namespace

extern "C" {

// Forces the registry to load here, so that a bad setting ends the process at init rather than at
// the first enumerate or open.
int hid_init(void) {
    lumen::emulator::bars();
    return 0;
}

int hid_exit(void) {
    return 0;
}

// Builds the list in registry order by keeping a pointer to the last next field. With no bars the
// result is nullptr.
hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
    if (!matches(vendor_id, kVendorId) || !matches(product_id, kProductId))
        return nullptr;
    hid_device_info* first = nullptr;
    hid_device_info** next = &first;
    for (const auto& bar : lumen::emulator::bars()) {
        *next = describe(*bar);
        next = &(*next)->next;
    }
    return first;
}

void hid_free_enumeration(hid_device_info* devs) {
    while (devs != nullptr) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

// A null serial opens the first bar. Otherwise the text must equal the eight-digit form exactly,
// so "1" does not match "00000001".
hid_device* hid_open(unsigned short vendor_id, unsigned short product_id,
                     const wchar_t* serial_number) {
    if (!matches(vendor_id, kVendorId) || !matches(product_id, kProductId))
        return nullptr;
    for (const auto& bar : lumen::emulator::bars()) {
        if (serial_number == nullptr || serialText(*bar) == serial_number)
            return openBar(bar);
    }
    return nullptr;
}

hid_device* hid_open_path(const char* path) {
    return path == nullptr ? nullptr : openBar(lumen::emulator::barByPath(path));
}

// Byte 0 is the report number; a zero one is not sent, so the bar gets one byte less.
int hid_write(hid_device* dev, const unsigned char* data, size_t length) {
    // A zero first byte with length 1 still reaches the bar, as an empty report.
    if (dev == nullptr || data == nullptr || length == 0)
        return -1;
    // Writing {0, 0x10, 0x20} gives the bar the two bytes 0x10 and 0x20, and the call still
    // returns 3.
    const bool numbered = data[0] != 0;
    const unsigned char* report = numbered ? data : data + 1;
    const std::size_t size = numbered ? length : length - 1;
    return dev->bar->receive(report, size) ? static_cast<int>(length) : -1;
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
    if (dev == nullptr || data == nullptr)
        return -1;
    // The timeout is passed to the bar unchanged.
    return dev->bar->answer(data, length, milliseconds);
}

int hid_read(hid_device* dev, unsigned char* data, size_t length) {
    // Waits without limit (-1) unless non-blocking mode is on, in which case it uses 0.
    return hid_read_timeout(dev, data, length, dev != nullptr && dev->nonblocking ? 0 : -1);
}

int hid_set_nonblocking(hid_device* dev, int nonblock) {
    if (dev == nullptr)
        return -1;
    dev->nonblocking = nonblock != 0;
    return 0;
}

// Feature and input reports are not simulated, so these calls always fail.
int hid_send_feature_report(hid_device*, const unsigned char*, size_t) {
    return -1;
}

int hid_get_feature_report(hid_device*, unsigned char*, size_t) {
    return -1;
}

int hid_get_input_report(hid_device*, unsigned char*, size_t) {
    return -1;
}

void hid_close(hid_device* dev) {
    if (dev == nullptr)
        return;
    // dev->info is null unless hid_get_device_info was called, and freeing a null list does
    // nothing.
    hid_free_enumeration(dev->info);
    delete dev;
}

int hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return dev == nullptr ? -1 : copyString(kManufacturer, string, maxlen);
}

int hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return dev == nullptr ? -1 : copyString(kProduct, string, maxlen);
}

int hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
    return dev == nullptr ? -1 : copyString(serialText(*dev->bar).c_str(), string, maxlen);
}

// Built on the first call and cached. The handle owns the result until hid_close, so the caller
// must not free it.
hid_device_info* hid_get_device_info(hid_device* dev) {
    if (dev == nullptr)
        return nullptr;
    if (dev->info == nullptr)
        dev->info = describe(*dev->bar);
    return dev->info;
}

int hid_get_indexed_string(hid_device*, int, wchar_t*, size_t) {
    return -1;
}

// Gives the same fixed text for any handle, null included.
const wchar_t* hid_error(hid_device*) {
    return kErrorText;
}

const hid_api_version* hid_version(void) {
    // Reports the version of the hidapi header this was compiled against.
    static const hid_api_version version{HID_API_VERSION_MAJOR, HID_API_VERSION_MINOR,
                                         HID_API_VERSION_PATCH};
    return &version;
}

const char* hid_version_str(void) {
    return HID_API_VERSION_STR;
}

// Wrapping a system device is not supported.
hid_device* hid_libusb_wrap_sys_device(intptr_t, int) {
    return nullptr;
}

}  // extern "C"
