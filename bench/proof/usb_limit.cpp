// lumen-usb-limit: how many times a second a Digit widget repaints over five emulated bars
// when each report costs what it costs on a full-speed interrupt endpoint. The daemon's own
// command interpreter and in-process client run the widget; the emulator times the reports.
//
//   [DISABLE_READ=] lumen-usb-limit [REPORT_US [SECONDS]]
//
// Prints one line: repaints per second and the limit that the report time allows.
#include <lumen-emulator/emulator.h>
#include <lumen/group.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "clients.h"
#include "interpreter.h"
#include "registry.h"
#include "service.h"
#include "widgets.h"

namespace emu = lumen::emulator;

namespace {

constexpr int barCount = 5;

void run(const char* line) {
    std::string reply;
    lumend::processCommand(line, reply);
}

// setColor reports (code 0) that bar 0 received.
std::size_t paints() {
    std::size_t count = 0;
    for (const emu::Report& r : emu::received(0)) {
        count += r.size() == emu::kReportSize && r[0] == 0;
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const long reportMicros = argc > 1 ? std::atol(argv[1]) : 1000;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const bool readsAnswers = std::getenv("DISABLE_READ") == nullptr;

    std::string bars;
    for (int i = 0; i < barCount; ++i) {
        bars +=
            "serial=" + std::to_string(i + 1) + " report_us=" + std::to_string(reportMicros) + ";";
    }
    emu::setBars(bars);
    lumend::refreshDevices();
    lumend::mainClient = new lumend::ServerClient();
    lumend::lumenGroup = new lumen::Group(*lumend::mainClient, lumend::mainClient->devices());

    // A wave started at some frequency, then set to 0: the thread repaints without pausing.
    run("wcreate d Digit 0 0 0 0 0");
    run("wset d 8");
    run("wanim d Wave 1 model=revRGB");
    run("wfreq d 0");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const std::size_t before = paints();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::size_t after = paints();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lumend::stopAllWidgets();
    lumend::close();

    // Each repaint sends one report to each bar and, unless answers stay unread, reads one.
    const double perRepaint = barCount * (readsAnswers ? 2.0 : 1.0) * reportMicros / 1e6;
    const double limit = reportMicros > 0 ? 1.0 / perRepaint : 0;
    std::printf("repaints_per_s=%.1f limit=%.1f\n", (after - before) / elapsed, limit);
    return 0;
}
