// The installed form of the utility: the lumen binary, linked against the real hidapi,
// run with the emulator preloaded; the bars' report log shows what reached them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sequence_files.h"
#include "stream_support.h"

namespace {

// status stays -1 when popen fails or when the child does not exit normally.
struct BinaryRun {
    int status = -1;
    std::string out;
};

// Runs lumen with `arguments` (shell words), the emulator preloaded with `bars`, standard
// error folded into the output.
BinaryRun lumenBinary(const std::string& bars, const std::string& log,
                      const std::string& arguments) {
    // LUMEN_EMULATOR and LUMEN_TOOL must be string literals to join their neighbours at compile
    // time. The bar list is single-quoted so its semicolons reach the emulator instead of ending
    // the shell command. 2>&1 folds error text into the pipe, and </dev/null keeps the tool off
    // the test's input.
    const std::string command = "env LD_PRELOAD=" LUMEN_EMULATOR " LUMEN_EMU_BARS='" + bars +
                                "' LUMEN_EMU_LOG=" + log + " " LUMEN_TOOL " " + arguments +
                                " 2>&1 </dev/null";
    BinaryRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[512];
    // fgets reads at most 511 characters at a time; a longer line arrives in pieces, and appending
    // them keeps it whole.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.out += buffer;
    const int status = pclose(pipe);
    // pclose returns a wait status, so the exit code is taken only from a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> logLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The log name carries the process id, and the file is removed before and after each test so
// entries from another run never mix in.
class ToolBinary : public ::testing::Test {
  protected:
    void SetUp() override { std::remove(log.c_str()); }
    void TearDown() override { std::remove(log.c_str()); }
    const std::string log = ::testing::TempDir() + "lumen-log-" + std::to_string(getpid());
};

// Each log line is the bar's path, " 32 ", then 64 hex digits. The tool first sends a serial
// request (0a) to each bar in path order, then paint report 00 to each bar: eight 00ff00 LEDs,
// brightness 50 as 0x32, and zero padding.
TEST_F(ToolBinary, PaintsEveryBarWithWholeReports) {
    const BinaryRun run = lumenBinary("serial=1; serial=2", log, "color 0f0 all --brightness 50");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    std::string paint = " 32 00";
    for (int led = 0; led < 8; ++led)
        paint += "00ff00";
    paint += "32" + std::string(12, '0');
    const std::string serial = " 32 0a" + std::string(62, '0');
    EXPECT_EQ(logLines(log),
              (std::vector<std::string>{"0001:0001:00" + serial, "0001:0002:00" + serial,
                                        "0001:0001:00" + paint, "0001:0002:00" + paint}));
}

TEST_F(ToolBinary, StreamsAFileAndEnds) {
    TempFile file("binary-stream",
                  {kHeader, kSimple, simpleCountLine(2), slotLine(0, '0', '0', {block("F")}),
                   slotLine(1, '0', '0', {block("0F")}), "\r\n"});
    const BinaryRun run = lumenBinary("serial=1; serial=2", log,
                                      std::string("stream ") + file.path() + " all --passes 3");
    EXPECT_EQ(run.status, 0) << run.out;
    std::size_t paints = 0;
    for (const std::string& line : logLines(log)) {
        EXPECT_EQ(line.substr(12, 4), " 32 ") << line;
        // The path fills the first 12 characters and " 32 " the next four, so the report id starts
        // at offset 16; id 00 counts as a paint.
        if (line.substr(16, 2) == "00")
            ++paints;
    }
    EXPECT_EQ(paints, 2u * 3 * 2);  // two bars, three passes, two one-step fades
}

TEST_F(ToolBinary, MissingBarFails) {
    // A missing serial is printed as eight hex digits, and the failure exits with status 1.
    const BinaryRun run = lumenBinary("serial=1", log, "stop 2");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "lumen: no bar with serial 00000002\n");
}

TEST_F(ToolBinary, VersionLine) {
    const BinaryRun run = lumenBinary("", log, "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "lumen utilities v0.3.1 (Nov 7 2012) by the lumen developers\r\n"
              "Codename: \"Documentation is a must\"\r\n"
              "   lumen-lib v0.2.3\r\n"
              "   lumen v0.2.3\r\n");
}

}  // namespace
