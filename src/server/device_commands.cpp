// "devices", "reorder", "stop", "start", "color" and "dump".
#include <lumen-lib/protocol.h>
#include <lumen/device_color.h>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "registry.h"
#include "service.h"

namespace lumend {

namespace {

// A word that reads whole as a number (strtol, base 0) below the group's size names the device
// at that position. On success `name` holds a copy of the group's name there.
bool positionName(std::string_view word, std::string& name) {
    static std::string text;  // strtol needs a terminated copy; reused from line to line
    text.assign(word);
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 0);
    if (end == text.c_str() || *end != '\0') {
        return false;
    }
    const auto position = static_cast<unsigned long>(number);
    std::lock_guard<std::mutex> guard(lumenGroup->paintMutex());
    if (position >= lumenGroup->devices.size()) {
        return false;
    }
    name = lumenGroup->devices[position];
    return true;
}

// Calls op(handle) for the bar each remaining word names, by serial or by group position.
template <class Op>
void applyAll(Words& words, Op op) {
    static std::string name;
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        const Device* device = findBySerial(word);
        if (device == nullptr && positionName(word, name)) {
            word = name;
            device = findBySerial(word);
        }
        if (device == nullptr) {
            message("Device not found: ", word);
            continue;
        }
        withDevice(*device, op);
    }
}

}  // namespace

void replyDevices(std::string& reply) {
    std::lock_guard<std::mutex> guard(lumenGroup->paintMutex());
    for (const std::string& name : lumenGroup->devices) {
        reply += name;
        reply += '\n';
    }
    reply += '\n';
}

void reorder(Words& words) {
    std::vector<std::string> order;
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        order.emplace_back(word);
    }
    std::lock_guard<std::mutex> guard(lumenGroup->paintMutex());
    lumenGroup->devices = std::move(order);
    // One colour record per name: new positions start black at full brightness.
    lumenGroup->colors.resize(lumenGroup->devices.size());
}

void stopAnimations(Words& words) {
    applyAll(words, ::stop);
}

void startAnimations(Words& words) {
    applyAll(words, ::start);
}

void color(Words& words) {
    const std::string_view text = words.next();
    unsigned brightness = 0;
    if (!words.nextUnsigned(brightness)) {
        message("color: missing or invalid brightness\n");
        return;
    }
    try {
        static std::string colourText;  // reused from line to line
        colourText.assign(text);
        const auto level = static_cast<unsigned char>(brightness);
        lumen::DeviceColor record(colourText, level);
        message(record.toString(), '\n');
        auto* bytes = reinterpret_cast<unsigned char*>(record.colors);
        applyAll(words, [bytes, level](hid_device* handle) { ::setColor(handle, bytes, level); });
    } catch (const std::exception& e) {
        message("Invalid color: ", e.what(), '\n');
    }
}

void replyDump(std::string& reply) {
    std::lock_guard<std::mutex> guard(lumenGroup->paintMutex());
    for (const lumen::DeviceColor& record : lumenGroup->colors) {
        reply += record.toString();
        reply += '\n';
    }
    reply += '\n';
}

}  // namespace lumend
