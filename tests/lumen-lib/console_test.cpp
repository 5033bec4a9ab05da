// Console helpers: wrapping, the terminal width, showInfo's lines and the version lines.
#include "lumen-lib/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bar_fixture.h"

namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Standard input replaced for the life of the object.
class StandardInput {
  public:
    // Saves a duplicate of the current standard input before dup2 replaces it, so the destructor
    // can put it back. The caller may close `fd` straight after construction, because dup2 gives
    // standard input its own copy of the descriptor.
    explicit StandardInput(int fd) : _saved(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
    // Puts the saved descriptor back on standard input and closes the duplicate, so later tests
    // read from the real input again.
    ~StandardInput() {
        dup2(_saved, STDIN_FILENO);
        close(_saved);
    }

  private:
    // Descriptor duplicated from standard input at construction. This object owns it and closes it
    // in the destructor.
    int _saved;
};

// A pseudo terminal of `columns` columns.
class Terminal {
  public:
    // Opens a pseudo terminal pair whose window reports `columns` columns and 24 rows. If openpty
    // fails, _ok stays false and both ends stay -1, so tests assert ok() before they use fd().
    explicit Terminal(unsigned short columns) {
        winsize size{};
        size.ws_col = columns;
        size.ws_row = 24;
        _ok = openpty(&_master, &_slave, nullptr, nullptr, &size) == 0;
    }
    // Closes the two ends only when openpty succeeded, so a failed terminal never closes
    // descriptor -1.
    ~Terminal() {
        if (_ok) {
            close(_master);
            close(_slave);
        }
    }
    bool ok() const { return _ok; }
    // The slave end is the side a program sees as its terminal, so this is the end installed as
    // standard input.
    int fd() const { return _slave; }

  private:
    bool _ok = false;
    int _master = -1;
    int _slave = -1;
};

// Captures what format_print_width writes for an explicit width, with no terminal lookup involved.
std::string wrapped(int tab, const std::string& text, int width) {
    CaptureStdout();
    format_print_width(tab, text.c_str(), width);
    return GetCapturedStdout();
}

// Like wrapped, but format_print chooses the width from standard input. The text is taken by value
// so that a writable buffer can be handed over through data().
std::string printed(int tab, std::string text) {
    CaptureStdout();
    format_print(tab, text.data());
    return GetCapturedStdout();
}

struct WrapCase {
    const char* name;
    int tab;
    std::string text;
    int width;
    std::string expected;
};

void PrintTo(const WrapCase& c, std::ostream* out) {
    *out << c.name;
}

class Wrap : public ::testing::TestWithParam<WrapCase> {};

// The indent is three blanks per tab level, so tab 2 gives six blanks. Each continuation line
// keeps the blank it was broken at, after the indent, and every line ends in CR LF.
TEST_P(Wrap, BreaksBeforeTheLastBlankWithinTheWidth) {
    EXPECT_EQ(wrapped(GetParam().tab, GetParam().text, GetParam().width), GetParam().expected);
}

// Each case's name becomes its test name through the lambda. A word longer than the width is cut
// every `width` characters.
INSTANTIATE_TEST_SUITE_P(
    Console, Wrap,
    ::testing::Values(
        WrapCase{"exactly_the_width", 0, "aaaa bbbbb", 10, "aaaa bbbbb\r\n"},
        WrapCase{"one_more_breaks_at_the_blank", 0, "aaaa bbbbbb", 10, "aaaa\r\n bbbbbb\r\n"},
        WrapCase{"last_blank_within_width", 0, "aa bb cc dd ee", 10, "aa bb cc\r\n dd ee\r\n"},
        WrapCase{"no_blank_cut_hard", 0, "abcdefghijklmnopqrstuvw", 10,
                 "abcdefghij\r\nklmnopqrst\r\nuvw\r\n"},
        // After a break the next line starts with the blank, which is no break position.
        WrapCase{"blank_at_offset_not_taken", 0, "aaaa bbbbbbbbbbbb", 10,
                 "aaaa\r\n bbbbbbbbb\r\nbbb\r\n"},
        WrapCase{"every_line_indented", 2, "one two three four", 9,
                 "      one two\r\n       three\r\n       four\r\n"},
        WrapCase{"empty_is_an_empty_line", 1, "", 10, "\r\n"},
        WrapCase{"width_below_one_is_one", 0, "abc", 0, "a\r\nb\r\nc\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten words of 10 characters joined by blanks put blanks at indices 10, 21, … 76. Indent 1 leaves
// 77 columns, so the break comes before the blank at 76. The second line then starts with that
// blank.
TEST(Console, WrapsToTheTerminalOnStandardInput) {
    Terminal terminal(80);
    ASSERT_TRUE(terminal.ok());
    StandardInput input(terminal.fd());
    const std::string word(10, 'w');
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += (i ? " " : "") + word;  // 109 characters
    // 80 columns less one indent: lines of at most 77 characters after the three blanks.
    EXPECT_EQ(printed(1, text), "   " + text.substr(0, 76) + "\r\n   " + text.substr(76) + "\r\n");
}

// /dev/null is no terminal, so the width is 80 less the indent. Tab 0 gives lines of 80. Tab 2
// gives 80 − 6 = 74, leaving 11 of the 85 characters.
TEST(Console, WithoutTerminalWrapsAt80LessTheIndent) {
    const int devNull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    StandardInput input(devNull);
    close(devNull);
    const std::string text(85, 'x');
    EXPECT_EQ(printed(0, text), std::string(80, 'x') + "\r\n" + std::string(5, 'x') + "\r\n");
    EXPECT_EQ(printed(2, text),
              "      " + std::string(74, 'x') + "\r\n      " + std::string(11, 'x') + "\r\n");
}

// At 5 columns, the tab-2 indent alone takes 6 columns. The width becomes 80 − 6 = 74, so 80 x's
// split into 74 + 6.
TEST(Console, TerminalTooNarrowFallsBackTo80) {
    Terminal terminal(5);
    ASSERT_TRUE(terminal.ok());
    StandardInput input(terminal.fd());
    const std::string text(80, 'x');
    EXPECT_EQ(printed(2, text), "      " + std::string(74, 'x') + "\r\n      xxxxxx\r\n");
}

// Standard input is /dev/null so the output does not depend on the terminal the tests run in. Only
// lumen_lib_version prints the heading and codename lines.
TEST(Console, VersionLines) {
    const int devNull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devNull, 0);
    StandardInput input(devNull);
    close(devNull);
    const std::pair<void (*)(), std::string> cases[] = {
        {lumen_lib_version,
         "lumen utilities v0.3.1 (Nov 7 2012) by the lumen developers\r\n"
         "Codename: \"Documentation is a must\"\r\n"
         "   lumen-lib v0.2.3\r\n"},
        {lumen_version, "   lumen v0.2.3\r\n"},
        {lumen_client_version, "   lumen-client v0.1.1\r\n"},
        {lumen_server_version, "   lumen-server v0.1.1\r\n"},
    };
    for (const auto& [print, expected] : cases) {
        CaptureStdout();
        print();
        EXPECT_EQ(GetCapturedStdout(), expected);
    }
}

// showInfo asks, in order, for the name (9), the serial (10), the saved brightness (12) and the
// shown colour (1). It then prints the colour grouped six digits per LED.
TEST_F(BarTest, ShowInfoPrintsFourLines) {
    openBar("serial=00000001 name=Desk brightness=80");
    emu::BarState state = emu::state(0);
    // Each LED takes three bytes, so setting byte 3·led to 0xFF makes every LED show FF0000.
    for (int led = 0; led < 8; ++led)
        state.color[3 * led] = 0xFF;
    emu::setState(0, state);
    CaptureStdout();
    showInfo(handle);
    EXPECT_EQ(GetCapturedStdout(),
              "Name: Desk\r\n"
              "Serial: 00000001\r\n"
              "Saved Brightness: 80%\r\n"
              "Showing: FF0000 FF0000 FF0000 FF0000 FF0000 FF0000 FF0000 FF0000\r\n");
    const auto reports = emu::received(0);
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0][0], 9);
    EXPECT_EQ(reports[1][0], 10);
    EXPECT_EQ(reports[2][0], 12);
    EXPECT_EQ(reports[3][0], 1);
}

}  // namespace
