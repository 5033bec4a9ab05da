// A group of bars named "0".."n-1" over a client that records what it is sent, and helpers
// to read and write the colour tables of a widget.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lumen/combiner.h"
#include "lumen/group.h"
#include "lumen/widgets.h"

namespace lumen::animtest {

using Rgb = std::array<std::uint8_t, 3>;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

class RecordingClient : public Client {
  public:
    explicit RecordingClient(unsigned int bars) {
        for (unsigned int i = 0; i < bars; ++i) {
            _devices.push_back(std::to_string(i));
        }
    }
    const std::vector<std::string>& devices() override { return _devices; }
    void setColor(const std::string&, const DeviceColor&) override { ++calls; }

    std::atomic<unsigned int> calls{0};

  private:
    std::vector<std::string> _devices;
};

// A group of `bars` bars and a Unary widget over all 8 LEDs of each, with every LED ON, so
// that the ON table is what the bars show.
class WidgetTest : public ::testing::Test {
  protected:
    void makeWidget(unsigned int bars) {
        client = std::make_unique<RecordingClient>(bars);
        group = std::make_unique<Group>(*client, client->devices());
        widget = std::make_unique<Unary>(*group, 0, bars - 1, 0, 7);
        widget->set(leds());
        client->calls = 0;
    }

    std::size_t leds() const { return widget->Combiner::size(); }

    Rgb at(int layer, std::size_t led) const {
        const unsigned char* t = widget->animationData().matrix[layer] + 3 * led;
        return {t[0], t[1], t[2]};
    }
    void put(int layer, std::size_t led, Rgb rgb) {
        unsigned char* t = widget->animationData().matrix[layer] + 3 * led;
        t[0] = rgb[0];
        t[1] = rgb[1];
        t[2] = rgb[2];
    }
    // What the group holds for LED `led` of bar `bar`.
    Rgb shown(unsigned int bar, unsigned int led) const {
        const RGB& c = group->colors[bar].colors[led];
        return {c.r, c.g, c.b};
    }
    std::vector<Rgb> layer(int layer) const {
        std::vector<Rgb> all;
        for (std::size_t i = 0; i < leds(); ++i) {
            all.push_back(at(layer, i));
        }
        return all;
    }

    std::unique_ptr<RecordingClient> client;
    std::unique_ptr<Group> group;
    std::unique_ptr<Unary> widget;
};

}  // namespace lumen::animtest
