/*
 * Holds the process-wide list of simulated bars behind one mutex. The list is built on the first
 * call of bars, barAt or barByPath. It comes from LUMEN_EMU_BARS, else from the file named by
 * LUMEN_EMU_FILE, else it is empty. setBars replaces the list at any time and marks it loaded, so
 * the environment is not read after that. Callers get shared_ptr copies, so a bar already handed
 * out stays alive after a replacement.
 */
#include "registry.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>

namespace lumen::emulator {
namespace {

struct Registry {
    std::mutex mutex;
    bool loaded = false;
    std::vector<std::shared_ptr<Bar>> bars;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::string environmentSpec() {
    // LUMEN_EMU_BARS wins when both variables are set.
    if (const char* barsText = std::getenv("LUMEN_EMU_BARS"))
        return barsText;
    if (const char* file = std::getenv("LUMEN_EMU_FILE")) {
        std::ifstream in(file);
        if (!in) {
            std::fprintf(stderr, "lumen-emulator: cannot read %s\n", file);
            // An unreadable file gives empty text, which parses to zero bars.
            return {};
        }
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    return {};
}

std::vector<std::shared_ptr<Bar>> makeBars(std::string_view barsText) {
    std::vector<std::shared_ptr<Bar>> result;
    for (BarConfig& config : parseBars(barsText)) {
        result.push_back(std::make_shared<Bar>(std::move(config)));
    }
    return result;
}

// Caller holds the registry's mutex.
std::vector<std::shared_ptr<Bar>>& loadedBars(Registry& r) {
    if (!r.loaded) {
        // Set before parsing, so a later call never parses the text a second time.
        r.loaded = true;
        try {
            r.bars = makeBars(environmentSpec());
        } catch (const std::invalid_argument& error) {
            // A mistyped setting must be seen, not silently give a different bar.
            std::fprintf(stderr, "%s\n", error.what());
            // Ends the whole process with status 2.
            std::exit(2);
        }
    }
    return r.bars;
}

}  // namespace

std::vector<std::shared_ptr<Bar>> bars() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Returns a copy of the vector, so callers can walk it after the lock is released.
    return loadedBars(r);
}

std::shared_ptr<Bar> barAt(std::size_t index) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return loadedBars(r).at(index);
}

std::shared_ptr<Bar> barByPath(std::string_view path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& bar : loadedBars(r)) {
        // When paths repeat, the first bar with that path wins. When none matches, the result is
        // nullptr.
        if (bar->config().path == path)
            return bar;
    }
    return nullptr;
}

void setBars(std::string_view barsText) {
    // Parsed before the lock is taken. A parse error throws out of setBars and leaves the current
    // bars in place.
    auto replacement = makeBars(barsText);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.loaded = true;
    r.bars = std::move(replacement);
}

}  // namespace lumen::emulator
