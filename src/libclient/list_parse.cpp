#include <cstdlib>

#include "lumen/message.h"
#include "lumen/widgets.h"

namespace lumen {

template <class T>
void parse(const std::string& val, T* target, unsigned int len) {
    std::size_t pos = 0;
    bool usedUp = false;
    while (len > 0) {
        const std::size_t comma = val.find(',', pos);
        // A comma is no hex digit, so the conversion stops at the end of its field.
        *target++ = static_cast<T>(std::strtol(val.c_str() + pos, nullptr, 16));
        --len;
        if (comma == std::string::npos) {
            usedUp = true;
            break;
        }
        pos = comma + 1;
    }
    if (len > 0 || !usedUp) {
        message("List parse error ", val, '\n');
    }
}

template void parse<int>(const std::string&, int*, unsigned int);
template void parse<char>(const std::string&, char*, unsigned int);

}  // namespace lumen
