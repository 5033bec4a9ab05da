// lumen-paint: paints bars through a running lumend, with the client library's groups and
// widgets over a network client.
#include <lumen/lumen.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const usageText =
    "usage: lumen-paint [-H HOST] [-p PORT] COMMAND\n"
    "Paints the bars of a running lumend through its text protocol.\n"
    "\n"
    "  -H HOST   host of the daemon (default 127.0.0.1)\n"
    "  -p PORT   TCP port of the daemon (default 9471, or $LUMEN_PORT)\n"
    "\n"
    "Commands:\n"
    "  list                                  list the daemon's bars\n"
    "  solid COLOR                           paint every LED of every bar\n"
    "  digit FIRSTDEV FIRSTLED VALUE [COLOR] show a digit 0-9 on five bars\n"
    "  unary FIRSTDEV LASTDEV FIRSTLED LASTLED VALUE [COLOR]\n"
    "                                        light VALUE LEDs of a rectangle\n"
    "\n"
    "COLOR is 1, 2, 3, 6, 24 or 48 hex digits (default ffffff). Bars are counted from 0 in\n"
    "the daemon's order.\n";

// Settings from the command line: `port` starts from $LUMEN_PORT or 9471, and `words` holds every
// argument that is not an option, the command first.
struct Options {
    std::string host = "127.0.0.1";
    std::string port;
    std::vector<std::string> words;
};

// Help goes to standard output with status 0 and misuse to standard error; the process exits here,
// so callers never get a return.
[[noreturn]] void usage(int status) {
    (status == 0 ? std::cout : std::cerr) << usageText;
    std::exit(status);
}

Options readOptions(int argc, char** argv) {
    Options o;
    const char* envPort = std::getenv("LUMEN_PORT");
    o.port = envPort != nullptr ? envPort : "9471";
    // Options may come before, between or after the command words; `-H` and `-p` take the next
    // argument whatever it is, so `-p -H` sets the port to "-H".
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help")
            usage(0);
        if (arg == "-H" || arg == "-p") {
            if (i + 1 == argc)
                usage(2);
            (arg == "-H" ? o.host : o.port) = argv[++i];
        } else {
            o.words.push_back(arg);
        }
    }
    if (o.words.empty())
        usage(2);
    return o;
}

unsigned int number(const std::string& word) {
    char* end = nullptr;
    // Base 0 lets strtoul read 0x-prefixed hexadecimal and 0-led octal, so "0x10" and "020" both
    // give 16.
    const unsigned long value = std::strtoul(word.c_str(), &end, 0);
    // The empty check is needed because strtoul leaves `end` at the start of "", which already
    // points at the terminator.
    if (word.empty() || *end != '\0')
        throw std::invalid_argument("not a number: " + word);
    return static_cast<unsigned int>(value);
}

// Lit LEDs take `color`, dark ones stay black; the widget repaints at once.
void showOnWidget(lumen::Combiner& widget, const std::string& value, const std::string& color) {
    widget.selectAnimation("Color", 0, "1 " + color);
    widget.setData(value);
}

int paint(const Options& o) {
    lumen::NetClient client;
    client.connect(o.host, o.port);
    lumen::Group group(client, client.devices());
    const std::vector<std::string>& w = o.words;
    const std::string& command = w[0];
    // The colour is an optional last word: `digit 0 0 7` has four words, so colorAt(4) gives the
    // default ffffff.
    auto colorAt = [&w](std::size_t i) { return w.size() > i ? w[i] : std::string("ffffff"); };

    if (command == "list" && w.size() == 1) {
        for (const std::string& name : group.devices)
            std::cout << name << '\n';
    } else if (command == "solid" && w.size() == 2) {
        // With no bars, size() - 1 would wrap to the largest size_t, so an empty daemon paints
        // nothing.
        if (group.devices.empty())
            return 0;
        lumen::Region all(group, 0, group.devices.size() - 1, 0, 7);
        const lumen::DeviceColor color(w[1], 255);
        // Three bytes per LED; LED i takes colour entry i % 8, so LED 9 repeats entry 1.
        std::vector<unsigned char> leds(3 * all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (int c = 0; c < 3; ++c)
                leds[3 * i + c] = color.colors[i % 8].v[c];
        }
        all.setColor(leds.data());
    } else if (command == "digit" && (w.size() == 4 || w.size() == 5)) {
        lumen::Digit digit(group, number(w[1]), number(w[2]), false, false, false);
        showOnWidget(digit, w[3], colorAt(4));
    } else if (command == "unary" && (w.size() == 6 || w.size() == 7)) {
        lumen::Unary unary(group, number(w[1]), number(w[2]), number(w[3]), number(w[4]));
        showOnWidget(unary, w[5], colorAt(6));
    } else {
        usage(2);
    }
    return 0;
}

}  // namespace

// readOptions sits outside the try because it exits on its own through usage(); connection
// failures and bad numbers thrown from paint() end with status 1.
int main(int argc, char** argv) {
    const Options options = readOptions(argc, argv);
    try {
        return paint(options);
    } catch (const std::exception& e) {
        std::cerr << "lumen-paint: " << e.what() << std::endl;
        return 1;
    }
}
