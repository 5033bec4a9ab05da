/*
 * Splits one command line into its first word and the words after it, then routes that first word
 * to the command functions. If a command throws, any reply text it appended is cut off and the
 * failure goes to standard error.
 */
#include "interpreter.h"

#include <exception>

#include "commands.h"
#include "diagnostics.h"
#include "words.h"

namespace lumend {

namespace {

constexpr std::string_view helpText =
    "devices: space-separated device list\n"
    "stop DEVICES...: stop embeded animation\n"
    "start DEVICES..: start embeded animation\n"
    "color COL BRIGHTNESS DEVICES...: set color(3,6,24,48 bytes: hex values)\n"
    "anims: list available animations\n"
    "wlist: list available widgets\n"
    "wcreate UID NAME ARGS: create a new widget\n"
    "wset UID VAL: set widget displayed value\n"
    "wanim UID ANIM FREQ ANIMARGS: assign animation to widget\n"
    "wfreq UID FREQ: change current animation frequency\n"
    "wstop UID: stop animation\n"
    "dump: dump color state of all devices\n"
    "reorder DEVICES...: Update ordering of devices\n"
    "\n";

void dispatch(std::string_view command, Words& words, std::string& reply) {
    // A blank or all-space line gives an empty command word, which produces neither a reply nor a
    // message.
    if (command.empty()) {
        return;
    }
    // Any word starting with h shows the help, so "h", "help" and "hi" all do.
    if (command.front() == 'h') {
        reply += helpText;
    } else if (command == "devices") {
        replyDevices(reply);
    } else if (command == "reorder") {
        reorder(words);
    } else if (command == "stop") {
        stopAnimations(words);
    } else if (command == "start") {
        startAnimations(words);
    } else if (command == "color") {
        color(words);
    } else if (command == "dump") {
        replyDump(reply);
    } else if (command == "anims") {
        replyAnimations(reply);
    } else if (command == "wlist") {
        replyWidgetKinds(reply);
    } else if (command.front() == 'w') {
        widgetCommand(command, words);
    } else {
        message("invalid command ", command, '\n');
    }
}

}  // namespace

void processCommand(std::string_view line, std::string& reply) {
    Words words(line);
    const std::string_view command = words.next();
    // Marks where this command's reply begins. `reply` may already hold replies to earlier lines
    // of the same batch, and a failure must leave those intact.
    const std::size_t replyStart = reply.size();
    try {
        dispatch(command, words, reply);
    } catch (const std::exception& e) {
        // A widget, its region or the client failed; the daemon goes on serving.
        reply.resize(replyStart);
        message(command, " failed: ", e.what(), '\n');
    }
}

}  // namespace lumend
