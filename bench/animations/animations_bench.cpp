// One step of each animation on a five-bar Digit and on a 32-bar Unary, over a client that
// drops every colour. "allocs" is the number of heap allocations per step after the first.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "lumen/animations.h"
#include "lumen/widgets.h"

namespace {

using namespace lumen;

// Reports `bars` devices named "0", "1", … and discards every colour, so a step's measured cost
// includes no output work.
class DroppingClient : public Client {
  public:
    explicit DroppingClient(unsigned int bars) {
        for (unsigned int i = 0; i < bars; ++i) {
            _devices.push_back(std::to_string(i));
        }
    }
    const std::vector<std::string>& devices() override { return _devices; }
    void setColor(const std::string&, const DeviceColor&) override {}

  private:
    std::vector<std::string> _devices;
};

enum class Shape { Digit, Unary32 };

// Builds the client, a Group over all its devices and one widget, runs one untimed step with
// std::cerr redirected, then times each further step while counting heap allocations across the
// whole timed loop.
template <class Callback>
void runSteps(benchmark::State& state, Shape shape, Callback step, const std::string& params) {
    // Digit gets 5 bars and Unary32 gets 32, which also sets the number of devices the client
    // reports.
    const unsigned int bars = shape == Shape::Digit ? 5 : 32;
    DroppingClient client(bars);
    Group group(client, client.devices());
    std::unique_ptr<Combiner> widget;
    if (shape == Shape::Digit) {
        widget = std::make_unique<Digit>(group, 0, 0, false, false, false);
    } else {
        auto unary = std::make_unique<Unary>(group, 0, bars - 1, 0, 7);
        // Gives the Unary a value before the first step.
        unary->set(128);
        widget = std::move(unary);
    }
    // The first step parses and allocates; its diagnostics (the path dump) are not wanted.
    std::ostringstream quiet;
    std::streambuf* err = std::cerr.rdbuf(quiet.rdbuf());
    step(*widget, 0, 0, params);
    // std::cerr is restored before timing starts, so output from the timed steps still reaches the
    // console.
    std::cerr.rdbuf(err);

    // `allocations` is the total over every timed iteration; kAvgIterations divides it by the
    // iteration count, so 1000 allocations over 500 steps reports 2.
    const long allocations = heap::allocationsDuring([&] {
        for (auto _ : state) {
            step(*widget, 0, 0, params);
        }
    });
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["leds"] = static_cast<double>(widget->size());
}

void colorStep(benchmark::State& state, Shape shape) {
    // animColor is passed as a plain function, and the same parameter text is given to every step.
    runSteps(state, shape, animColor, "12 ff0000 00ff00 0000ff");
}

void waveStep(benchmark::State& state, Shape shape) {
    Wave wave;
    // Callback is taken by value, so std::ref makes every call reach this one Wave object and its
    // state carries from the untimed step into the timed ones.
    runSteps(state, shape, std::ref(wave), "model=alternate");
}

void propagateStep(benchmark::State& state, Shape shape) {
    AnimPropagate propagate;
    runSteps(state, shape, std::ref(propagate), "");
}

// Each step is registered once per shape; the name after the comma becomes the benchmark's suffix.
BENCHMARK_CAPTURE(colorStep, Digit, Shape::Digit);
BENCHMARK_CAPTURE(colorStep, Unary32, Shape::Unary32);
BENCHMARK_CAPTURE(waveStep, Digit, Shape::Digit);
BENCHMARK_CAPTURE(waveStep, Unary32, Shape::Unary32);
BENCHMARK_CAPTURE(propagateStep, Digit, Shape::Digit);
BENCHMARK_CAPTURE(propagateStep, Unary32, Shape::Unary32);

}  // namespace

BENCHMARK_MAIN();
