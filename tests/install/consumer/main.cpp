// Uses both installed libraries through their installed headers.
#include <lumen-lib/lumen-lib.h>
#include <lumen/lumen.h>

#include <iostream>

int main() {
    const lumen::DeviceColor color("ff8000", 255);
    const unsigned brightness = makeBrightness(1000);
    std::cout << color.toString() << ' ' << brightness << '\n';
    return color.toString().size() == 48 ? 0 : 1;
}
