// The emulator preloaded in front of the real libhidapi-libusb, configured from the
// environment, with its report log read back from another process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The probe's exit status, left at -1 when it couldn't be started or didn't exit normally, and
// everything it printed to stdout.
struct ProbeRun {
    int status = -1;
    std::string output;
};

// Runs the probe with the emulator preloaded and `environment` added.
ProbeRun runProbe(const std::string& environment) {
    // LUMEN_EMULATOR and LUMEN_PRELOAD_PROBE are string-literal macros joined to their neighbours
    // at compile time; env sets LD_PRELOAD and the given variables for the probe alone, and stderr
    // is discarded.
    const std::string commandLine =
        "env LD_PRELOAD=" LUMEN_EMULATOR " " + environment + " " LUMEN_PRELOAD_PROBE " 2>/dev/null";
    ProbeRun run;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.output += buffer;
    // pclose returns a wait status; only a normal exit yields an exit code.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string temporaryPath(const char* name) {
    // Appending the process id keeps parallel test runs from sharing a file.
    return ::testing::TempDir() + name + std::to_string(getpid());
}

std::vector<std::string> lines(const std::string& file) {
    // A file that can't be opened gives an empty list.
    std::ifstream in(file);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

TEST(EmulatorPreload, StandsInForTheRealLibraryAndLogsEveryReport) {
    const std::string log = temporaryPath("emu-log-");
    std::remove(log.c_str());
    // The first bar misses one serial request, the second refuses to open, and the third has its
    // own path and a short serial.
    const ProbeRun run = runProbe("LUMEN_EMU_LOG=" + log +
                                  " LUMEN_EMU_BARS='serial=12345678 miss_serial=1; "
                                  "serial=2 fail_open; serial=ab path=0002:0005:00'");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "0001:0001:00 12345678\n"
              "0001:0002:00 open failed\n"
              "0002:0005:00 000000AB\n");

    // Each log line is the bar's path, the report length, then the report in hex: code 0x0a
    // followed by 31 zero bytes.
    const std::string serialRequest = " 32 0a" + std::string(62, '0');
    std::string paint = " 32 00";
    for (int i = 1; i <= 24; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", i);
        paint += pair;
    }
    // After the 24 colour bytes comes 0x4d, the 77 the probe passes to setColor, then six zero
    // bytes.
    paint += "4d" + std::string(12, '0');
    // The first bar is asked for its serial twice because the first request goes unanswered; the
    // bar that failed to open logs nothing.
    EXPECT_EQ(lines(log), (std::vector<std::string>{
                              "0001:0001:00" + serialRequest,
                              "0001:0001:00" + serialRequest,
                              "0001:0001:00" + paint,
                              "0002:0005:00" + serialRequest,
                              "0002:0005:00" + paint,
                          }));
    std::remove(log.c_str());
}

TEST(EmulatorPreload, ReadsBarsFromAFile) {
    const std::string file = temporaryPath("emu-bars-");
    // Comment lines and blank lines are skipped, and each other line describes one bar.
    std::ofstream(file) << "# two bars\nserial=00000010 name=One\n\nserial=00000020\n";
    const ProbeRun run = runProbe("LUMEN_EMU_FILE=" + file);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "0001:0001:00 00000010\n0001:0002:00 00000020\n");
    std::remove(file.c_str());
}

TEST(EmulatorPreload, MistypedSettingStopsTheProgram) {
    const ProbeRun run = runProbe("LUMEN_EMU_BARS='serial=1 silnet'");
    // A setting the emulator doesn't know ends the process with status 2 before the probe prints
    // anything.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
}

}  // namespace
