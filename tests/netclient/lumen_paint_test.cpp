// lumen-paint end to end: what the emulated bars show after each command, and its errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "daemon_process.h"

namespace lumend::test {
namespace {

struct PaintRun {
    int status;
    std::string output;  // standard output and standard error together
};

PaintRun paint(const std::string& arguments) {
    // The "2>&1" redirect sends the tool's error messages into the same pipe, so `output` holds
    // both streams. The arguments pass through the shell unquoted and split at spaces.
    const std::string command = std::string(LUMEN_PAINT_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // The status stays -1 if popen fails, so a failed start never reads as a successful exit.
    PaintRun run{-1, ""};
    if (pipe == nullptr)
        return run;
    char buffer[256];
    std::size_t n = 0;
    // Reading stops when fread returns 0 at end of stream, and each chunk is appended with its
    // byte count.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose waits for the child and returns its wait status. A child killed by a signal gives -1,
    // never a made-up exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string barPath(int i) {
    // Bar i gets the path of device i+1, e.g. i=2 gives "0001:0003:00". Only single digits are
    // formed, so this holds for i up to 8.
    return "0001:000" + std::to_string(i + 1) + ":00";
}

std::string fiveBars() {
    std::string bars;
    for (int i = 0; i < 5; ++i)
        bars += "serial=" + std::to_string(i + 1) + " path=" + barPath(i) + ";";
    return bars;
}

// Waits until the last report of the bar at `path` is `expected`; returns the last one seen.
std::string awaitLastReport(Daemon& daemon, const std::string& path, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string last;
    do {
        const std::vector<std::string> got = daemon.reports(path);
        // An empty report list counts as "", so a bar that was never written never matches a
        // non-empty expectation.
        last = got.empty() ? "" : got.back();
        if (last == expected)
            break;
        std::this_thread::sleep_for(5ms);
    } while (std::chrono::steady_clock::now() < deadline);
    // The last value seen is returned even on timeout, so the EXPECT_EQ message shows what the bar
    // really got.
    return last;
}

// The colours of one bar with `color` on the LEDs whose bit is set in `lit`.
std::string leds(unsigned lit, const std::string& color) {
    std::string text;
    for (int led = 0; led < 8; ++led)
        text += (lit >> led & 1) ? color : "000000";
    return text;
}

TEST(LumenPaint, SolidPaintsEveryLedOfEveryBar) {
    Daemon daemon({.args = {"-n"}, .bars = fiveBars(), .reportLog = true});
    const PaintRun run = paint("-p " + std::to_string(daemon.port()) + " solid 00ff00");
    ASSERT_EQ(run.status, 0) << run.output;
    for (int i = 0; i < 5; ++i) {
        // 0xff lights all eight LEDs, and every report carries brightness 255.
        const std::string expected = colorReport(leds(0xff, "00ff00"), 255);
        EXPECT_EQ(awaitLastReport(daemon, barPath(i), expected), expected) << i;
    }
}

TEST(LumenPaint, DigitAndUnaryShowTheirValueInTheirColour) {
    Daemon daemon({.args = {"-n"}, .bars = fiveBars(), .reportLog = true});
    const std::string port = std::to_string(daemon.port());

    ASSERT_EQ(paint("-p " + port + " digit 0 0 1 ff0000").status, 0);
    // The glyph of 1: ..XX. / ...X. / ...X. / ...X. / ..XXX, one row per bar.
    const unsigned rows[5] = {0b01100, 0b01000, 0b01000, 0b01000, 0b11100};
    for (int i = 0; i < 5; ++i) {
        const std::string expected = colorReport(leds(rows[i], "ff0000"), 255);
        EXPECT_EQ(awaitLastReport(daemon, barPath(i), expected), expected) << i;
    }

    // The value 10 fills all eight LEDs of bar 0 and carries two onto bar 1, which is why bar 1
    // shows 0x03.
    ASSERT_EQ(paint("-p " + port + " unary 0 1 0 7 10 0000ff").status, 0);
    const std::string full = colorReport(leds(0xff, "0000ff"), 255);
    const std::string two = colorReport(leds(0x03, "0000ff"), 255);
    EXPECT_EQ(awaitLastReport(daemon, barPath(0), full), full);
    EXPECT_EQ(awaitLastReport(daemon, barPath(1), two), two);
}

TEST(LumenPaint, ErrorsAreClearAndExitNonZero) {
    // No report log is asked for, because only the exit status and the message text are checked
    // here.
    Daemon daemon({.args = {"-n", "-f", "5"}});
    const std::string port = std::to_string(daemon.port());
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Usage mistakes exit with 2, while errors found after parsing exit with 1.
    const Case cases[] = {
        {"", 2, "usage: lumen-paint"},
        {"-p " + port + " digit 0 0 12", 1, "lumen-paint: Digit value must be between 0 and 9"},
        {"-p " + port + " digit 1 0 3", 1, "lumen-paint: Region out of range"},
        {"-p " + port + " solid 12345", 1, "lumen-paint: Invalid color string size"},
        {"-p " + port + " unary 0 x 0 7 3", 1, "lumen-paint: not a number: x"},
        {"-p " + port + " frobnicate", 2, "usage: lumen-paint"},
        {"-p 1 list", 1, "Connection refused"},
    };
    for (const Case& c : cases) {
        const PaintRun run = paint(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // The message only has to appear somewhere in the output, so text around it does not
        // matter.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                 << run.output;
    }
    // Asking for help exits with 0, unlike empty arguments, which exit with 2.
    EXPECT_EQ(paint("--help").status, 0);
}

}  // namespace
}  // namespace lumend::test
