// Sequence upload over an emulated bar: the first three bytes choose blank, warn, the bar's
// position and the number of bars; the rest is the file, one heap block per line so that a
// read past a line's end is caught.
#include <lumen-emulator/emulator.h>
#include <lumen-lib/sequence.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace emu = lumen::emulator;

namespace {

// More lines than a file has slots, header and loop say nothing new.
constexpr std::size_t maxLines = 200;

std::unique_ptr<char[]> copyLine(std::string_view text) {
    auto line = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(line.get(), text.data(), text.size());
    line[text.size()] = '\0';
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (emu::setBars("serial=1"), true);
    (void)started;
    if (size < 3) {
        return 0;
    }
    const bool blank = data[0] & 1;
    const bool warn = data[0] & 2;
    const unsigned char id = data[1];
    const unsigned char total = data[2];
    std::string_view input(reinterpret_cast<const char*>(data) + 3, size - 3);

    // Lines keep their line ends, as a file read by lines does; an empty one ends the file.
    std::vector<std::unique_ptr<char[]>> lines;
    while (!input.empty() && lines.size() < maxLines) {
        const std::size_t end = input.find('\n');
        const std::size_t length = end == std::string_view::npos ? input.size() : end + 1;
        lines.push_back(copyLine(input.substr(0, length)));
        input.remove_prefix(length);
    }
    lines.push_back(copyLine(""));
    std::vector<char*> fileData;
    for (auto& line : lines) {
        fileData.push_back(line.get());
    }

    hid_device* bar = emu::open(0);
    if (bar == nullptr) {
        std::abort();
    }
    const int result = upload(bar, fileData.data(), blank, id, total, warn);
    hid_close(bar);
    if (result != 0 && result != -1) {
        std::abort();
    }
    if (emu::malformed(0) != 0) {
        std::abort();
    }
    emu::clearReceived(0);
    return 0;
}
