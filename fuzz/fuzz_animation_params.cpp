// The parameter texts of the animations on small widgets. The first byte picks the widget
// (a Digit, or a Unary over a few bars and LEDs), the second the animation; the rest is the
// parameter text. The animation then steps a few frames as its thread would.
#include <lumen/animations.h>
#include <lumen/client.h>
#include <lumen/combiner.h>
#include <lumen/group.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

class DroppingClient : public lumen::Client {
  public:
    const std::vector<std::string>& devices() override { return _devices; }
    void setColor(const std::string&, const lumen::DeviceColor&) override {}

  private:
    std::vector<std::string> _devices{"0", "1", "2", "3", "4", "5"};
};

constexpr int frames = 6;

std::string widgetArgs(std::uint8_t pick, std::string& kind) {
    if (pick & 0x80) {
        kind = "Digit";
        // Position 0 or 1 and the three flags.
        return std::to_string((pick >> 3) & 1) + " 0 " + std::to_string(pick & 1) + " " +
               std::to_string((pick >> 1) & 1) + " " + std::to_string((pick >> 2) & 1);
    }
    kind = "Unary";
    const unsigned firstDev = pick & 1;
    const unsigned lastDev = firstDev + ((pick >> 1) & 3);
    const unsigned firstLed = (pick >> 3) & 3;
    const unsigned lastLed = firstLed + ((pick >> 5) & 3);
    return std::to_string(firstDev) + " " + std::to_string(lastDev) + " " +
           std::to_string(firstLed) + " " + std::to_string(lastLed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DroppingClient client;
    static lumen::Group group(client, client.devices());
    static const char* const names[] = {"Color", "Wave", "Propagate"};
    if (size < 2) {
        return 0;
    }
    std::string kind;
    const std::string args = widgetArgs(data[0], kind);
    const std::string name = names[data[1] % 3];
    const std::string params(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::unique_ptr<lumen::Combiner> widget(lumen::Combiner::create(group, kind, args));
    if (!widget) {
        std::abort();  // every shape chosen above fits the six bars
    }
    widget->setDataBinary(0x15555u & ((1u << (widget->size() < 32 ? widget->size() : 31)) - 1));
    try {
        lumen::AnimationCallback step = lumen::animationFactory().at(name).second(params);
        for (int frame = 0; frame < frames; ++frame) {
            step(*widget, static_cast<unsigned>(frame), 30, params);
        }
    } catch (const std::exception&) {
        // A malformed colour is refused with an error; the widget stays usable.
        widget->setColor();
    }
    return 0;
}
