// Costs of the device library's hot paths against emulated bars: one setColor exchange
// (instant bar, and 1 ms per report each way), a fade, and the colour text conversions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "lumen-emulator/emulator.h"
#include "lumen-lib/lumen-lib.h"

namespace emu = lumen::emulator;

namespace {

hid_device* openOnly(const char* barsText) {
    emu::setBars(barsText);
    return emu::open(0);
}

void setColorOn(benchmark::State& state, const char* barsText) {
    hid_device* handle = openOnly(barsText);
    unsigned char color[24] = {};
    for (auto _ : state) {
        color[0] = static_cast<unsigned char>(state.iterations());
        setColor(handle, color, 255);
    }
    state.SetItemsProcessed(state.iterations());
    hid_close(handle);
}

void BM_SetColor(benchmark::State& state) {
    setColorOn(state, "serial=1");
}
BENCHMARK(BM_SetColor)->UseRealTime();

// A bar that takes 1 ms per report in each direction: one exchange costs about 2 ms.
void BM_SetColorOneMsPerReport(benchmark::State& state) {
    setColorOn(state, "serial=1 report_us=1000");
}
BENCHMARK(BM_SetColorOneMsPerReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FadeTenSteps(benchmark::State& state) {
    hid_device* handle = openOnly("serial=1");
    for (auto _ : state) {
        char target[] = "FFFFFF";
        char time[] = "1";
        fade(handle, target, time, 100);
    }
    hid_close(handle);
}
BENCHMARK(BM_FadeTenSteps)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MakeColorFull(benchmark::State& state) {
    const std::string text = "0123456789ab cdef0123 456789abcdef0123456789abcdef";
    for (auto _ : state) {
        std::string copy = text;  // makeColor removes blanks in place
        std::unique_ptr<unsigned char[]> bytes(makeColor(copy.data(), true));
        benchmark::DoNotOptimize(bytes.get());
    }
}
BENCHMARK(BM_MakeColorFull);

}  // namespace

BENCHMARK_MAIN();
