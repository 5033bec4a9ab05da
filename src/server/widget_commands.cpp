// "anims", "wlist", "wcreate", "wset", "wanim", "wfreq" and "wstop".
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "service.h"
#include "widgets.h"

namespace lumend {

Widgets widgets;

namespace {

// Owns every widget created; a widget whose UID was given again keeps running from here.
std::vector<std::unique_ptr<lumen::Combiner>> created;

// Writes one "name description" line per pair, then the empty line that ends every reply.
void replyPairs(const std::vector<std::pair<std::string, std::string>>& pairs, std::string& reply) {
    for (const auto& [name, description] : pairs) {
        reply += name;
        reply += ' ';
        reply += description;
        reply += '\n';
    }
    reply += '\n';
}

void create(std::string_view uid, Words& words) {
    const std::string name(words.next());
    // Everything after the kind name, leading blanks included, goes to the widget unchanged.
    const std::string args(words.rest());
    std::unique_ptr<lumen::Combiner> widget(lumen::Combiner::create(*lumenGroup, name, args));
    // On a null result nothing is registered, so a widget already under this UID keeps its place.
    if (!widget) {
        message("Widget creation failed");
        return;
    }
    // Ownership moves into `created` before the table stores its raw pointer.
    created.push_back(std::move(widget));
    const auto found = widgets.find(uid);
    // A repeated UID now points at the new widget. The old one stays in `created` and can then be
    // reached only by stopAllWidgets.
    if (found != widgets.end()) {
        found->second = created.back().get();
    } else {
        widgets.emplace(uid, created.back().get());
    }
}

}  // namespace

void replyAnimations(std::string& reply) {
    replyPairs(lumen::Combiner::listAnimations(), reply);
}

void replyWidgetKinds(std::string& reply) {
    replyPairs(lumen::Combiner::listCombiners(), reply);
}

void widgetCommand(std::string_view command, Words& words) {
    const std::string_view uid = words.next();
    if (command == "wcreate") {
        create(uid, words);
        return;
    }
    // The table's std::less<> comparator lets it be searched with the string_view directly.
    const auto found = widgets.find(uid);
    if (found == widgets.end()) {
        message("No such widget ", uid, '\n');
        return;
    }
    lumen::Combiner& widget = *found->second;
    static std::string text;  // values and names, reused from line to line
    // An unknown w-word with a known UID matches no branch and does nothing silently; with an
    // unknown UID it reports "No such widget".
    if (command == "wset") {
        text.assign(words.next());
        widget.setData(text);
    } else if (command == "wanim") {
        text.assign(words.next());
        // For example, "wanim w1 fade 10 a b" selects fade at frequency 10 and passes " a b" as
        // its arguments.
        unsigned frequency = 0;
        if (!words.nextUnsigned(frequency)) {
            message("wanim: missing or invalid frequency\n");
            return;
        }
        // A failing selectAnimation is reported here. Exceptions from setData, setFrequency or
        // stopAnimation propagate to processCommand's handler instead.
        try {
            widget.selectAnimation(text, frequency, std::string(words.rest()));
        } catch (const std::exception& e) {
            message("Error setting animation: ", e.what());
        }
    } else if (command == "wfreq") {
        unsigned frequency = 0;
        if (!words.nextUnsigned(frequency)) {
            message("wfreq: missing or invalid frequency\n");
            return;
        }
        widget.setFrequency(frequency);
    } else if (command == "wstop") {
        widget.stopAnimation();
    }
}

// main calls this after the event loop returns, so animations stop before the handles they paint
// through are closed. The widgets themselves stay allocated.
void stopAllWidgets() {
    for (const auto& widget : created) {
        widget->stopAnimation();
    }
}

}  // namespace lumend
