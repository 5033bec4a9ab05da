// lumen: the command-line utility for the bars plugged in.
#include <hidapi/hidapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli.h"

int main(int argc, char** argv) {
    if (hid_init() != 0) {
        std::fprintf(stderr, "lumen: cannot initialise the HID layer\n");
        return 1;
    }
    const int status = lumen_tool::run(std::vector<std::string>(argv + 1, argv + argc));
    hid_exit();
    return status;
}
