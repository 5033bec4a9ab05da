// The device library's colour texts, full-length and packed, on any NUL-terminated text.
#include <lumen-lib/colors.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool fullLength = data[0] & 1;
    std::vector<char> text(data + 1, data + size);
    text.push_back('\0');
    std::string kept;
    for (const char* c = text.data(); *c != '\0'; ++c) {
        if (*c != ' ') {
            kept += *c;
        }
    }
    unsigned char* color = makeColor(text.data(), fullLength);
    // The blanks are removed in place: the text starts with the others, in order (what
    // follows them is left as it was).
    if (kept.compare(0, kept.size(), text.data(), kept.size()) != 0) {
        std::abort();
    }
    // Bytes past the 24 (full) or 12 (packed) colour bytes are zero.
    for (int k = fullLength ? 24 : 12; k < 26; ++k) {
        if (color[k] != 0) {
            std::abort();
        }
    }
    char* human = makeHumanColor(text.data());
    delete[] human;
    delete[] color;
    return 0;
}
