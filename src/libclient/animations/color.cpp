// "Color": paints fixed colours into one or more layers. It keeps no state and reads its
// parameter text on every call, so it works on views of the text and stores no lists.
#include <cstring>
#include <functional>
#include <string_view>

#include "animations/coord_reader.h"
#include "animations/text.h"
#include "lumen/animations.h"
#include "lumen/device_color.h"
#include "lumen/message.h"

namespace lumen {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// A layer character reads as strtol base 0 reads it alone: a digit is its value, anything
// else 0.
int layerOf(char ch) {
    return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

bool validLayer(int layer) {
    return layer < Combiner::layerCount;
}

void parseColorView(std::string_view val, unsigned char* target) {
    // Only the first LED counts, and a whole-bar text of 24 or 48 digits begins with that
    // LED's 3 or 6 digits: reading just those gives the same colour without a long copy.
    if (val.size() == 48) {
        val = val.substr(0, 6);
    } else if (val.size() == 24) {
        val = val.substr(0, 3);
    }
    // DeviceColor takes a string; the reused buffer avoids an allocation per step.
    thread_local std::string buffer;
    buffer.assign(val);
    parseColor(buffer, target);
}

// Writes `rgb` at LEDs first, first + step, ... below `end` of every valid layer named in
// `layers`.
void fillLayers(Combiner& c, std::string_view layers, std::size_t first, std::size_t step,
                std::size_t end, const unsigned char* rgb) {
    for (char ch : layers) {
        const int layer = layerOf(ch);
        if (!validLayer(layer)) {
            continue;
        }
        unsigned char* table = c.animationData().matrix[layer];
        for (std::size_t i = first; i < end; i += step) {
            std::memcpy(table + 3 * i, rgb, 3);
        }
    }
}

// A positioned entry "x,y:COLOR" takes effect at once; one outside the region is skipped.
void applyPositioned(Combiner& c, std::string_view layers, std::string_view word,
                     std::size_t colon) {
    unsigned char rgb[3];
    parseColorView(word.substr(colon + 1), rgb);
    Coord pos;
    parseCoord(word.substr(0, colon), pos);
    // Computed wide so that a large coordinate cannot wrap back into the table.
    const long index = pos.x + static_cast<long>(c.width()) * pos.y;
    if (pos.x < 0 || pos.y < 0 || index >= static_cast<long>(c.size())) {
        message("Color position outside the widget ", word, '\n');
        return;
    }
    const auto at = static_cast<std::size_t>(pos.lin(static_cast<std::int16_t>(c.width())));
    fillLayers(c, layers, at, 1, at + 1, rgb);
}

}  // namespace

void parseColor(const std::string& val, unsigned char* target) {
    const DeviceColor color(val, 255);
    std::memcpy(target, color.colors[0].v, 3);
}

void animColor(Combiner& c, unsigned int, unsigned int, const std::string& params) {
    std::size_t pos = 0;
    const std::string_view layers = text::nextWord(params, pos);
    for (char ch : layers) {
        if (!validLayer(layerOf(ch))) {
            message("invalid target ", layers, '\n');
        }
    }

    // First pass: positioned entries in order, and every plain colour checked and counted.
    const std::string_view rest = std::string_view(params).substr(pos);
    std::size_t plainCount = 0;
    text::forEachWord(rest, [&](std::string_view word) {
        const std::size_t colon = word.find(':');
        if (colon == npos) {
            unsigned char rgb[3];
            parseColorView(word, rgb);
            ++plainCount;
        } else {
            applyPositioned(c, layers, word, colon);
        }
    });
    if (plainCount == 0) {
        return;
    }

    // Second pass: plain colour k fills the LEDs k, k + n, k + 2n, ... of every layer, which
    // repeats the n plain colours cyclically along the region.
    const std::size_t sz = c.size();
    std::size_t k = 0;
    text::forEachWord(rest, [&](std::string_view word) {
        if (word.find(':') != npos) {
            return;
        }
        unsigned char rgb[3];
        parseColorView(word, rgb);
        fillLayers(c, layers, k, plainCount, sz, rgb);
        ++k;
    });
    c.setColor();
}

// The factory ignores the parameter text: every step reads it afresh.
AnimationFactory::mapped_type unused_regColor = animationFactory()["Color"] = {
    "(LAYER COLOR...)Just set a color", std::bind(acSelf, AnimationCallback(animColor))};

}  // namespace lumen
