/*
 * Animates a layer as a wave: every LED carries a three-channel direction that is added to its
 * colour on each step. When any channel would leave its model's minV..maxV range, the direction is
 * changed up to three times, either by the model's dirChange function or by multiplying it with
 * the model's 3 by 3 matrix; an LED still out of range keeps its colour for that step. init resets
 * to the first model, applies the parameter words and gives every LED the model's initDir, and it
 * runs on any step that finds _ready false.
 */
#include "lumen/wave.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

#include "animations/text.h"
#include "lumen/animations.h"
#include "lumen/message.h"
#include "lumen/widgets.h"

namespace lumen {

namespace {

// Rows of waveModels before the terminating null row; a model chosen by number must be below this.
constexpr unsigned long modelCount = 6;
// Rows of dirChanges before its null row.
constexpr unsigned long dirChangeCount = 2;

// Directions come from user text and may be any 32-bit value: arithmetic on them is done
// wide and wrapped back to 32 bits rather than overflowing.
std::int32_t wrap32(long long value) {
    return static_cast<std::int32_t>(value);
}

}  // namespace

// The last field of each row is its target layer; selection by number keeps it, while selection by
// name replaces it with ON.
const WaveModel waveModels[7] = {
    {"waveRGB", {1, 0, -1}, {0, 0, 0}, {255, 255, 255}, {0, 1, 0, 0, 0, 1, 1, 0, 0}, nullptr, 0},
    {"alternate",
     {1, 0, 0},
     {0, 0, 0},
     {255, 255, 255},
     {0, 1, 0, 0, 0, 1, 1, 0, 0},
     dc_alternate,
     0},
    {"revRGB", {1, 1, 1}, {0, 0, 0}, {255, 255, 255}, {-1, 0, 0, 0, -1, 0, 0, 0, -1}, nullptr, 0},
    {"revR", {1, 0, 0}, {0, 0, 0}, {255, 255, 255}, {-1, 0, 0, 0, -1, 0, 0, 0, -1}, nullptr, 0},
    {"revG", {0, 1, 0}, {0, 0, 0}, {255, 255, 255}, {-1, 0, 0, 0, -1, 0, 0, 0, -1}, nullptr, 0},
    {"revB", {0, 0, 1}, {0, 0, 0}, {255, 255, 255}, {-1, 0, 0, 0, -1, 0, 0, 0, -1}, nullptr, 0},
    {nullptr, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, nullptr, 0},
};

const DirChangeFactory dirChanges[3] = {
    {"alternate", dc_alternate},
    {"alternate2", dc_alternate2},
    {nullptr, nullptr},
};

void dc_alternate(WaveModel&, std::int32_t* dir) {
    const long long a = dir[0], b = dir[1], c = dir[2];
    // A direction whose channels sum above zero is reversed; otherwise it is rotated one channel
    // and negated, so 1,0,-1 sums to 0 and becomes 1,-1,0.
    if (a + b + c > 0) {
        dir[0] = wrap32(-a);
        dir[1] = wrap32(-b);
        dir[2] = wrap32(-c);
    } else {
        dir[0] = wrap32(-c);
        dir[1] = wrap32(-a);
        dir[2] = wrap32(-b);
    }
}

void dc_alternate2(WaveModel&, std::int32_t* dir) {
    const long long a = dir[0], b = dir[1], c = dir[2];
    if (a + b + c > 0) {
        dir[0] = wrap32(-a);
        dir[1] = wrap32(-b);
        dir[2] = wrap32(-c);
    } else {
        // Each channel becomes the negated mean of the other two, truncated toward zero: -2,0,0
        // becomes 0,1,1.
        dir[0] = wrap32((-b - c) / 2);
        dir[1] = wrap32((-c - a) / 2);
        dir[2] = wrap32((-a - b) / 2);
    }
}

void parse(const std::string& val, DirChange& dirChange) {
    for (const DirChangeFactory* row = dirChanges; row->name != nullptr; ++row) {
        if (val == row->name) {
            dirChange = row->dirChange;
            return;
        }
    }
    // A name not found is read as an index; a negative number turns into a huge unsigned value
    // and, like any index of 2 or more, leaves dirChange unchanged.
    const auto number = static_cast<unsigned long>(text::readLong(val));
    if (number < dirChangeCount) {
        dirChange = dirChanges[number].dirChange;
    }
}

bool Wave::overflow(int i, int d, std::uint8_t v) const {
    // Computed wide so that a large direction cannot overflow before the comparison.
    const long long next = static_cast<long long>(v) + d;
    return next < model.minV[i] || next > model.maxV[i];
}

bool Wave::overflow(const std::int32_t* d, const std::uint8_t* v) const {
    return overflow(0, d[0], v[0]) || overflow(1, d[1], v[1]) || overflow(2, d[2], v[2]);
}

void Wave::updateDir(std::int32_t* d) {
    if (model.dirChange != nullptr) {
        model.dirChange(model, d);
        return;
    }
    long long mixed[3];
    for (int i = 0; i < 3; ++i) {
        mixed[i] = 0;
        for (int j = 0; j < 3; ++j) {
            // Row-major product of matrix and d: waveRGB's rows pick d1, d2, d0, so 1,0,-1 becomes
            // 0,-1,1, and the rev models' negated identity reverses d.
            mixed[i] += static_cast<long long>(model.matrix[3 * i + j]) * d[j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        d[i] = wrap32(mixed[i]);
    }
}

bool Wave::hasLayer() const {
    return model.target >= 0 && model.target < Combiner::layerCount;
}

void Wave::selectModel(const std::string& word, const std::string& value) {
    for (const WaveModel* row = waveModels; row->name != nullptr; ++row) {
        if (value == row->name) {
            model = *row;
            model.target = Combiner::ON;
            return;
        }
    }
    // By number the row comes with its own layer.
    const auto number = static_cast<unsigned long>(text::readLong(value));
    // An unknown name or number keeps the model chosen so far and only reports the word.
    if (number < modelCount) {
        model = waveModels[number];
    } else {
        message("Wrong model ", word, '\n');
    }
}

void Wave::applyWord(const std::string& key, const std::string& value) {
    if (key == "model") {
        selectModel(key + "=" + value, value);
    } else if (key == "initDir") {
        parse<int>(value, model.initDir, 3);
    } else if (key == "minV") {
        parseColor(value, model.minV);
    } else if (key == "maxV") {
        parseColor(value, model.maxV);
    } else if (key == "matrix") {
        // Each item keeps its low 8 bits, read as signed.
        parse<char>(value, reinterpret_cast<char*>(model.matrix), 9);
    } else if (key == "dirChange") {
        parse(value, model.dirChange);
    } else if (key == "target") {
        model.target = text::readInt32(value);
    } else {
        message("Invalid key ", key, '\n');
    }
}

void Wave::init(const std::string& params, unsigned int sz) {
    // Until init completes the directions are not usable: a colour text rejected below
    // leaves the wave to run init again on its next step.
    _ready = false;
    model = waveModels[0];
    model.target = Combiner::ON;
    text::forEachWord(params, [this](std::string_view word) {
        const std::size_t eq = word.find('=');
        if (eq == std::string_view::npos) {
            // A word without = names the model.
            applyWord("model", std::string(word));
        } else {
            applyWord(std::string(word.substr(0, eq)), std::string(word.substr(eq + 1)));
        }
    });
    dir.resize(3 * static_cast<std::size_t>(sz));
    for (std::size_t p = 0; p < dir.size(); p += 3) {
        // Every LED starts with the same direction; dir holds three entries per LED, in the layer
        // table's order.
        std::memcpy(&dir[p], model.initDir, sizeof(model.initDir));
    }
    if (!hasLayer()) {
        message("invalid target ", model.target, '\n');
    }
    _ready = true;
}

void Wave::operator()(Combiner& c, unsigned int, unsigned int, const std::string& params) {
    if (!_ready) {
        init(params, static_cast<unsigned int>(c.size()));
    }
    if (!hasLayer()) {
        return;
    }
    std::uint8_t* table = c.animationData().matrix[model.target];
    const std::size_t sz = std::min(c.size(), dir.size() / 3);
    for (std::size_t p = 0; p < sz; ++p) {
        std::int32_t* d = &dir[3 * p];
        std::uint8_t* v = table + 3 * p;
        // Up to three changes while the direction does not fit.
        int changes = 0;
        while (changes < 3 && overflow(d, v)) {
            updateDir(d);
            ++changes;
        }
        if (changes == 3 && overflow(d, v)) {
            // A stuck LED is reported once per Wave, then skipped silently on every step.
            if (!stuck) {
                message("Animation stuck! ", model.target, ' ', p, "   ", d[0], ' ', d[1], ' ',
                        d[2], ' ', int(v[0]), ' ', int(v[1]), ' ', int(v[2]), " \n");
                stuck = true;
            }
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            // The overflow check above keeps v + d within minV..maxV, so this narrowing drops
            // nothing when those bounds lie within 0..255.
            v[i] = static_cast<std::uint8_t>(v[i] + d[i]);
        }
    }
    c.setColor();
}

AnimationCallback makeWave(const std::string&) {
    return Wave();
}

AnimationFactory::mapped_type unused_regWave =
    animationFactory()["Wave"] = {"(model=MODOEL target=LAYER) A nice wave", makeWave};

}  // namespace lumen
