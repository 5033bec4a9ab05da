// Console output helpers.
#include "lumen-lib/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lumen-lib/colors.h"
#include "lumen-lib/protocol.h"

namespace {

constexpr int kFallbackColumns = 80;

// Columns of the terminal on standard input, or 0 when the ioctl fails or reports zero, for
// example when input is a pipe.
int terminalColumns() {
    winsize size{};
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 0;
    return size.ws_col;
}

// Copies the text into a 128-byte buffer because format_print takes a writable string; longer text
// is cut to 127 characters.
void printLine(int tab, const char* text) {
    char line[128];
    std::snprintf(line, sizeof line, "%s", text);
    format_print(tab, line);
}

}  // namespace

void showInfo(hid_device* handle) {
    // Each getter returns a new[] buffer, and unique_ptr<char[]> releases it with delete[] at the
    // end of scope.
    const std::unique_ptr<char[]> name(getName(handle));
    std::printf("Name: %s\r\n", name.get());
    const std::unique_ptr<char[]> serial(getSerial(handle));
    std::printf("Serial: %s\r\n", serial.get());
    std::printf("Saved Brightness: %d%%\r\n", getBrightness(handle));
    const std::unique_ptr<char[]> colour(getColor(handle));
    const std::unique_ptr<char[]> human(makeHumanColor(colour.get()));
    std::printf("Showing: %s\r\n", human.get());
}

void format_print(int tab, char* string) {
    // With an 80-column terminal and tab 2, lines wrap at 74 characters; with no terminal, or an
    // indent at least as wide as it, 80 minus the indent is used.
    int width = terminalColumns() - 3 * tab;
    if (width <= 0)
        width = kFallbackColumns - 3 * tab;
    format_print_width(tab, string, width);
}

void format_print_width(int tab, const char* string, int width) {
    width = std::max(width, 1);
    const std::size_t length = std::strlen(string);
    // An empty string still prints one empty line.
    if (length == 0) {
        std::fputs("\r\n", stdout);
        return;
    }
    std::size_t offset = 0;
    while (offset < length) {
        for (int level = 0; level < tab; ++level)
            std::fputs("   ", stdout);
        std::size_t end = length;
        if (length - offset > static_cast<std::size_t>(width)) {
            std::size_t brk = offset + width;
            // Scans back from the character just past the width: width 10 on "hello world again"
            // starts at index 10 ('d'), stops at the blank at 5, prints "hello", and the next line
            // is " world".
            while (string[brk] != ' ' && brk > offset)
                --brk;
            // Break before the last blank within the width; a word longer than the width
            // is cut hard. The blank begins the next line.
            end = brk > offset ? brk : offset + width;
        }
        std::fwrite(string + offset, 1, end - offset, stdout);
        std::fputs("\r\n", stdout);
        offset = end;
    }
}

void lumen_lib_version() {
    printLine(0, "lumen utilities v0.3.1 (Nov 7 2012) by the lumen developers");
    printLine(0, "Codename: \"Documentation is a must\"");
    printLine(1, "lumen-lib v0.2.3");
}

void lumen_version() {
    printLine(1, "lumen v0.2.3");
}

void lumen_client_version() {
    printLine(1, "lumen-client v0.1.1");
}

void lumen_server_version() {
    printLine(1, "lumen-server v0.1.1");
}
