/*
 * Micro-benchmarks of the widget library's painting, digit updates and DeviceColor text
 * conversions, measured over a client that drops every colour it is given. The widget benchmarks
 * build named devices, a Group over them and one widget, then time one call per iteration. The
 * paint benchmarks set a value once and repaint it unchanged. The colour benchmarks parse texts of
 * four lengths, or format the longest one.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lumen/device_color.h"
#include "lumen/widgets.h"

namespace {

// Accepts and drops every colour, so that only the library's own work is measured.
class DroppingClient : public lumen::Client {
  public:
    explicit DroppingClient(unsigned int count) {
        for (unsigned int i = 0; i < count; ++i) {
            _names.push_back("DEV" + std::to_string(i));
        }
    }
    const std::vector<std::string>& devices() override { return _names; }
    void setColor(const std::string&, const lumen::DeviceColor& color) override {
        // Taking the colour's address through DoNotOptimize keeps the compiler from discarding the
        // argument, so the work that produced it is still timed.
        benchmark::DoNotOptimize(&color);
    }

  private:
    std::vector<std::string> _names;
};

void digitComposeAndPaint(benchmark::State& state) {
    DroppingClient client(5);
    lumen::Group group(client, client.devices());
    lumen::Digit digit(group, 0, 0, false, false, false);
    digit.set(8);
    for (auto _ : state) {
        // The qualified call uses Combiner's no-argument setColor and skips virtual dispatch; the
        // digit stays at 8, so every iteration repaints the same value.
        digit.Combiner::setColor();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(digitComposeAndPaint);

void digitSet(benchmark::State& state) {
    DroppingClient client(5);
    lumen::Group group(client, client.devices());
    lumen::Digit digit(group, 0, 0, true, true, true);
    unsigned int value = 0;
    for (auto _ : state) {
        digit.set(value);
        // Cycles through 0 to 9 and wraps after 9, so every call changes the shown digit.
        value = value == 9 ? 0 : value + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(digitSet);

void unaryComposeAndPaint32Bars(benchmark::State& state) {
    DroppingClient client(32);
    lumen::Group group(client, client.devices());
    lumen::Unary unary(group, 0, 31, 0, 7);
    unary.set(100);
    for (auto _ : state) {
        unary.Combiner::setColor();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(unaryComposeAndPaint32Bars);

void deviceColorParse(benchmark::State& state) {
    // The texts hold 3, 6, 24 and 48 hex digits; DenseRange(0, 3) runs one benchmark per index,
    // and the label names the length.
    const std::string texts[] = {"f80", "ff8000", "0123456789abcdef01234567",
                                 "00112233445566778899aabbccddeeff0011223344556677"};
    const std::string& text = texts[state.range(0)];
    for (auto _ : state) {
        lumen::DeviceColor color(text, 255);
        benchmark::DoNotOptimize(color);
    }
    state.SetLabel(std::to_string(text.size()) + " digits");
}
BENCHMARK(deviceColorParse)->DenseRange(0, 3);

void deviceColorToString(benchmark::State& state) {
    // Formats the 48-digit colour, the longest of the parse inputs.
    const lumen::DeviceColor color("00112233445566778899aabbccddeeff0011223344556677", 255);
    for (auto _ : state) {
        std::string text = color.toString();
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(deviceColorToString);

}  // namespace
