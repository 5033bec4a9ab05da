/*
 * Moves a layer's colours one step along a fixed path on each call. init reads the key=value
 * parameters once, then fills map with, for each cell, the offset of the cell whose colour it
 * takes: a constant for the line pattern, or a serpentine walk for the s pattern. Each step
 * snapshots the target layer's table into m, copies every cell from its source cell or blackens it
 * when the source lies outside the region, and repaints through the Combiner. An empty map or an
 * out-of-range target makes every step do nothing.
 */
#include "lumen/propagate.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "animations/coord_reader.h"
#include "animations/text.h"
#include "lumen/animations.h"
#include "lumen/message.h"

namespace lumen {

namespace {

bool isCornerComponent(std::int16_t v) {
    return v == 0 || v == 1;
}

}  // namespace

struct AnimPropagate::Options {
    Coord startCorner{0, 0};
    Coord startDir{1, 0};
    std::string pattern = "s";
    bool loop = true;
};

// The copy takes nothing from its source; each member gets only its default initialization.
AnimPropagate::AnimPropagate(const AnimPropagate&) {}

bool AnimPropagate::hasLayer() const {
    return target >= 0 && target < Combiner::layerCount;
}

// Serpentine walk over the grid of h LEDs by w bars: along startDir, and at the edge one
// row further (away from the start corner) and back.
void AnimPropagate::walk(const Options& o, int w, int h) {
    Coord dir = o.startDir;
    // The step to the next row is the direction's components swapped and made positive, then
    // negated for a start corner component of 1: direction 1,0 from corner 0,0 gives 0,1, and from
    // corner 1,1 it gives 0,-1.
    Coord secondDir(static_cast<std::int16_t>(std::abs(dir.y)),
                    static_cast<std::int16_t>(std::abs(dir.x)));
    secondDir = secondDir * Coord(static_cast<std::int16_t>(1 - 2 * o.startCorner.x),
                                  static_cast<std::int16_t>(1 - 2 * o.startCorner.y));
    const auto hl = static_cast<std::int16_t>(h);
    const Coord start =
        o.startCorner * Coord(static_cast<std::int16_t>(h - 1), static_cast<std::int16_t>(w - 1));
    // Without loop the first cell's source lands near -30000, outside the region, so each step
    // blackens it.
    std::int16_t prevc = o.loop ? 0 : -30000;
    Coord c = start;
    Coord lastValid;
    // A proper walk visits every cell once; the bound keeps odd directions from cycling.
    for (std::size_t visits = 0; c.valid(h, w) && visits < map.size(); ++visits) {
        lastValid = c;
        const std::int16_t cur = c.lin(hl);
        // Each cell takes its colour from the cell walked just before it: with h=2 and w=2, from
        // 0,0 along 1,0, the walk visits indices 0, 1, 3, 2, giving offsets -1 at 1, -2 at 3 and 1
        // at 2.
        map[cur] = static_cast<std::int16_t>(prevc - cur);
        prevc = cur;
        const Coord next = c + dir;
        if (next.valid(h, w)) {
            c = next;
        } else {
            c = c + secondDir;
            dir = dir * Coord(-1, -1);
        }
    }
    if (o.loop) {
        const std::int16_t first = start.lin(hl);
        // With loop the start cell takes the last visited cell's colour, closing the ring; in the
        // 2 by 2 example it gets offset 2.
        map[first] = static_cast<std::int16_t>(lastValid.lin(hl) - first);
    }
}

void AnimPropagate::init(Combiner& c, const std::string& params) {
    const std::size_t sz = c.size();
    const std::size_t width = c.width();
    // A region has at least one bar and one LED per bar; anything else has no grid and the
    // animation does nothing.
    if (width == 0 || sz < width) {
        _ready = true;
        return;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(sz / width);
    map.assign(sz, 0);
    // m holds the three colour bytes of each cell, the snapshot that each step reads from.
    m.assign(3 * sz, 0);

    Options o;
    target = Combiner::ON;
    text::forEachWord(params, [&](std::string_view word) {
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos) {
            message("Malformed argument ", word, '\n');
            return;
        }
        const std::string_view key = word.substr(0, eq);
        const std::string_view value = word.substr(eq + 1);
        if (key == "pattern") {
            o.pattern = value;
        } else if (key == "dir") {
            parseCoord(value, o.startDir);
        } else if (key == "pos") {
            parseCoord(value, o.startCorner);
        } else if (key == "loop") {
            o.loop = text::readLong(value) != 0;
        } else if (key == "target") {
            target = text::readInt32(value);
        } else {
            message("Unexpected argument ", key, '\n');
        }
    });

    static const struct {
        const char* name;
        Coord dir;
    } aliases[] = {{"left", {-1, 0}}, {"right", {1, 0}}, {"up", {0, -1}}, {"down", {0, 1}}};
    for (const auto& alias : aliases) {
        // A direction name means the line pattern with that direction, and it overrides any dir
        // given.
        if (o.pattern == alias.name) {
            o.pattern = "line";
            o.startDir = alias.dir;
            break;
        }
    }

    if (o.pattern == "line") {
        // Every cell gets the same offset startDir.x + w*startDir.y; up with w=4 gives -4.
        std::fill(map.begin(), map.end(), o.startDir.lin(static_cast<std::int16_t>(w)));
    } else if (o.pattern == "s") {
        // Other corners start outside the grid, and a zero direction never ends.
        if (!isCornerComponent(o.startCorner.x) || !isCornerComponent(o.startCorner.y)) {
            message("Invalid start corner ", o.startCorner.x, ',', o.startCorner.y, '\n');
        } else if (o.startDir.x == 0 && o.startDir.y == 0) {
            message("Invalid direction 0,0\n");
        } else {
            walk(o, w, h);
        }
    } else {
        message("Unknown pattern ", o.pattern, '\n');
    }

    std::string dump;
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < h; ++x) {
            detail::append(dump, map[static_cast<std::size_t>(h * y + x)]);
            dump += ' ';
        }
        dump += '\n';
    }
    message(dump);
    if (!hasLayer()) {
        message("invalid target ", target, '\n');
    }
    _ready = true;
}

void AnimPropagate::operator()(Combiner& c, unsigned int, unsigned int, const std::string& params) {
    if (!_ready) {
        init(c, params);
    }
    if (map.empty() || !hasLayer()) {
        return;
    }
    unsigned char* table = c.animationData().matrix[target];
    const std::size_t sz = std::min(c.size(), map.size());
    // Sources are read from the snapshot, since cells already written this step would otherwise
    // pass their new colour on further.
    std::memcpy(m.data(), table, 3 * sz);
    for (std::size_t i = 0; i < sz; ++i) {
        const auto t = static_cast<std::int16_t>(static_cast<int>(i) + map[i]);
        if (t < 0 || static_cast<std::size_t>(t) >= sz) {
            std::memset(table + 3 * i, 0, 3);
        } else {
            std::memcpy(table + 3 * i, m.data() + 3 * t, 3);
        }
    }
    c.setColor();
}

AnimationCallback makePropagate(const std::string&) {
    return AnimPropagate();
}

AnimationFactory::mapped_type unused_regPropagate = animationFactory()["Propagate"] = {
    "(pattern=MODEL target=LAYER dir=x,y pos=x,y) propagation", makePropagate};

}  // namespace lumen
