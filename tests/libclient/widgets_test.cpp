/*
 * Tests the Digit and Unary widgets, built directly or through Combiner::create from a kind name
 * and a text of blank-separated numbers. Both are Regions, and litLeds reads each LED's state in
 * region order to see which are ON, apart from the colour sent. Digit draws a five by five glyph
 * over five bars and five LEDs, where rotate, swapx and swapy change its orientation; Unary lights
 * a count of LEDs bar by bar. The tests check glyphs, argument reading, refused values and which
 * bars are sent.
 */
#include "lumen/widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>

#include "recording_client.h"

namespace lumen {
namespace {

using test::deviceNames;
using test::RecordingClient;

// LED indexes in ON state, region order.
std::set<std::size_t> litLeds(Combiner& c) {
    // A set, so comparisons ignore order and the empty set means nothing is lit.
    std::set<std::size_t> lit;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c.stateData()[i] == Combiner::ON) {
            lit.insert(i);
        }
    }
    return lit;
}

// Passes only when action throws runtime_error with exactly this message; any other exception type
// propagates and fails the test.
void expectRuntimeError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), message);
    }
}

// Indexes count five per bar, so 24 is bar 4, LED 4, the glyph's bottom right corner unrotated.
struct GlyphCase {
    unsigned int digit;
    bool rotate, swapx, swapy;
    std::set<std::size_t> lit;  // bar offset * 5 + LED offset
};

void PrintTo(const GlyphCase& c, std::ostream* os) {
    *os << c.digit << (c.rotate ? " rotate" : "") << (c.swapx ? " swapx" : "")
        << (c.swapy ? " swapy" : "");
}

class DigitGlyph : public testing::TestWithParam<GlyphCase> {};

// The digit sits at bar 0, LED 0 of a five-bar group, filling it exactly.
TEST_P(DigitGlyph, LightsTheGlyph) {
    const GlyphCase& c = GetParam();
    RecordingClient client(deviceNames(5));
    Group group(client, client.names);
    Digit digit(group, 0, 0, c.rotate, c.swapx, c.swapy);
    digit.set(c.digit);
    EXPECT_EQ(litLeds(digit), c.lit);
}

// swapy mirrors the LEDs within each bar: for 7, row 0 ".XXXX" becomes "XXXX." on bar 0, lighting
// 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Examples, DigitGlyph,
    testing::Values(
        GlyphCase{
            0, false, false, false, {0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 19, 20, 21, 22, 23, 24}},
        GlyphCase{1, false, false, false, {2, 3, 8, 13, 18, 22, 23, 24}},
        // Each bar shows a column: column 2 on bar 2, column 3 on bar 3, column 4 on bar 4.
        GlyphCase{1, true, false, false, {10, 14, 15, 16, 17, 18, 19, 24}},
        // Row 4 (.X...) on the first bar, row 0 (.XXXX) on the last.
        GlyphCase{7, false, true, false, {1, 7, 13, 19, 21, 22, 23, 24}},
        GlyphCase{7, false, false, true, {0, 1, 2, 3, 5, 11, 17, 23}},
        // Transposed first, then the bars reversed.
        GlyphCase{1, true, true, false, {4, 5, 6, 7, 8, 9, 10, 14}},
        GlyphCase{4, false, false, false, {0, 4, 5, 9, 10, 11, 12, 13, 14, 19, 24}}));

// Bars 0-4 by LEDs 0-4 hold the glyph for 0 in white (ON) and black (off); bar 5 and LEDs 5-7 keep
// the 1,2,3 they started with.
TEST(DigitWidget, CreatedDigitShowsZeroAndKeepsOtherLeds) {
    RecordingClient client(deviceNames(6));
    Group group(client, client.names);
    for (DeviceColor& color : group.colors) {
        color.set(RGB{{1, 2, 3}});
    }
    std::unique_ptr<Combiner> widget(Combiner::create(group, "Digit", "0 0 0 0 0"));
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(client.calls.size(), 5u) << "a new digit sends its five bars at once";
    const char* rows[5] = {"XXXXX", "X...X", "X...X", "X...X", "XXXXX"};
    for (unsigned int bar = 0; bar < 6; ++bar) {
        for (unsigned int led = 0; led < 8; ++led) {
            const RGB& c = group.colors[bar].colors[led];
            if (bar < 5 && led < 5) {
                const std::uint8_t v = rows[bar][led] == 'X' ? 255 : 0;
                EXPECT_TRUE(c.r == v && c.g == v && c.b == v) << bar << "/" << led;
            } else {
                EXPECT_TRUE(c.r == 1 && c.g == 2 && c.b == 3) << bar << "/" << led;
            }
        }
    }
}

// "0x9" reads as hex and "011" as octal, both 9; "abc" and "" give 0, and a leading blank is
// skipped.
TEST(DigitWidget, SetDataConvertsLikeStrtolWithBaseZero) {
    RecordingClient client(deviceNames(5));
    Group group(client, client.names);
    Digit digit(group, 0, 0, false, false, false);
    const std::set<std::size_t> nine = {0,  1,  2,  3,  4,  5,  9,  10, 11,
                                        12, 13, 14, 19, 21, 22, 23, 24};
    const std::set<std::size_t> zero = litLeds(digit);
    const std::pair<const char*, const std::set<std::size_t>*> cases[] = {
        {"9", &nine}, {"abc", &zero}, {"0x9", &nine}, {"", &zero}, {"011", &nine}, {" 0", &zero}};
    for (const auto& [text, expected] : cases) {
        digit.setData(text);
        EXPECT_EQ(litLeds(digit), *expected) << "'" << text << "'";
    }
}

// Values above nine, negatives and overflowing texts are refused before any painting, so neither
// the picture nor the call count changes.
TEST(DigitWidget, RefusesValuesAboveNineAndKeepsItsPicture) {
    RecordingClient client(deviceNames(5));
    Group group(client, client.names);
    Digit digit(group, 0, 0, false, false, false);
    digit.set(8);
    const std::set<std::size_t> eight = litLeds(digit);
    const std::size_t calls = client.calls.size();
    // 4294967305 is 2^32 + 9: it must not wrap round onto 9.
    for (const char* text : {"10", "-1", "0xff", "4294967305", "99999999999999999999"}) {
        expectRuntimeError([&] { digit.setData(text); }, "Digit value must be between 0 and 9");
        EXPECT_EQ(litLeds(digit), eight) << text;
    }
    expectRuntimeError([&] { digit.set(10); }, "Digit value must be between 0 and 9");
    EXPECT_EQ(client.calls.size(), calls) << "a refused value was painted";
}

// The four bounds are only checked when valid is true.
struct CreateCase {
    const char* kind;
    unsigned int devices;
    const char* args;
    bool valid;
    std::uint32_t firstDev = 0, lastDev = 0, firstLed = 0, lastLed = 0;
};

void PrintTo(const CreateCase& c, std::ostream* os) {
    *os << c.kind << " '" << c.args << "' on " << c.devices << " bars";
}

class WidgetCreate : public testing::TestWithParam<CreateCase> {};

// For a bad region the error must come from create before anything is sent; delete releases the
// widget if create wrongly returns one.
TEST_P(WidgetCreate, ReadsArgumentsOrRefusesTheRegion) {
    const CreateCase& c = GetParam();
    RecordingClient client(deviceNames(c.devices));
    Group group(client, client.names);
    if (!c.valid) {
        expectRuntimeError([&] { delete Combiner::create(group, c.kind, c.args); },
                           "Region out of range");
        EXPECT_TRUE(client.calls.empty());
        return;
    }
    std::unique_ptr<Combiner> widget(Combiner::create(group, c.kind, c.args));
    ASSERT_NE(widget, nullptr);
    const Region& region = dynamic_cast<const Region&>(*widget);
    EXPECT_EQ(region.firstDev, c.firstDev);
    EXPECT_EQ(region.lastDev, c.lastDev);
    EXPECT_EQ(region.firstLed, c.firstLed);
    EXPECT_EQ(region.lastLed, c.lastLed);
}

// A Digit always spans five bars and five LEDs from its start, so "2 3" gives bars 2-6 and LEDs
// 3-7, and "0 4" would need LED 8 of an 8-LED bar.
INSTANTIATE_TEST_SUITE_P(
    Arguments, WidgetCreate,
    testing::Values(CreateCase{"Digit", 7, "2 3 1 0 1", true, 2, 6, 3, 7},
                    // Missing and unreadable fields, and all after them, count as 0.
                    CreateCase{"Digit", 5, "", true, 0, 4, 0, 4},
                    CreateCase{"Digit", 6, "1 x 9", true, 1, 5, 0, 4},
                    CreateCase{"Digit", 5, "0 4", false},
                    CreateCase{"Digit", 4, "0 0 0 0 0", false},
                    // firstDev + 4 would wrap round to a small number.
                    CreateCase{"Digit", 5, "4294967295 0", false},
                    CreateCase{"Unary", 2, "0 1 0 7", true, 0, 1, 0, 7},
                    CreateCase{"Unary", 2, "0 1", true, 0, 1, 0, 0},
                    CreateCase{"Unary", 3, " 2 2 5 5 junk", true, 2, 2, 5, 5},
                    CreateCase{"Unary", 2, "1 0 0 7", false},
                    CreateCase{"Unary", 2, "0 1 7 3", false},
                    CreateCase{"Unary", 2, "0 2 0 7", false}));

// Fields after the two positions are rotate, swapx and swapy in that order.
TEST(DigitWidget, FlagsReadAsZeroOrOne) {
    RecordingClient client(deviceNames(5));
    Group group(client, client.names);
    std::unique_ptr<Combiner> widget(Combiner::create(group, "Digit", "0 0 1 0 1"));
    const Digit& digit = dynamic_cast<const Digit&>(*widget);
    EXPECT_TRUE(digit.rotate);
    EXPECT_FALSE(digit.swapx);
    EXPECT_TRUE(digit.swapy);
    // A flag that is not 0 or 1 cannot be read: it and the ones after it are false.
    std::unique_ptr<Combiner> other(Combiner::create(group, "Digit", "0 0 1 2 1"));
    const Digit& second = dynamic_cast<const Digit&>(*other);
    EXPECT_TRUE(second.rotate);
    EXPECT_FALSE(second.swapx);
    EXPECT_FALSE(second.swapy);
}

// Two bars of LEDs 0-7 hold 16 LEDs; larger values, "-1" and "4294967296" all light every one, so
// the count is capped, not wrapped; "10" fills bar 0 and the first two LEDs of bar 1.
TEST(UnaryWidget, LightsTheFirstLedsBarByBar) {
    RecordingClient client(deviceNames(2));
    Group group(client, client.names);
    std::unique_ptr<Combiner> widget(Combiner::create(group, "Unary", "0 1 0 7"));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(client.calls.empty()) << "a new counter paints nothing";

    const std::pair<const char*, std::size_t> cases[] = {
        {"10", 10}, {"99", 16}, {"0", 0}, {"0x3", 3}, {"abc", 0}, {"-1", 16}, {"4294967296", 16}};
    for (const auto& [text, count] : cases) {
        widget->setData(text);
        std::set<std::size_t> expected;
        for (std::size_t i = 0; i < count; ++i) {
            expected.insert(i);
        }
        EXPECT_EQ(litLeds(*widget), expected) << text;
    }
    widget->setData("10");
    for (unsigned int l = 0; l < 8; ++l) {
        EXPECT_EQ(group.colors[0].colors[l].r, 255) << l;
        EXPECT_EQ(group.colors[1].colors[l].r, l < 2 ? 255 : 0) << l;
    }
}

// Six bars give 48 LEDs; 40 fills bars 0-4, yet all six bars are sent, bar 5 included though it
// stays dark.
TEST(UnaryWidget, HasNoThirtyTwoLedLimit) {
    RecordingClient client(deviceNames(6));
    Group group(client, client.names);
    Unary unary(group, 0, 5, 0, 7);
    unary.set(40);
    const std::set<std::size_t> lit = litLeds(unary);
    EXPECT_EQ(lit.size(), 40u);
    EXPECT_EQ(*lit.rbegin(), 39u);
    EXPECT_EQ(client.calls.size(), 6u);
}

}  // namespace
}  // namespace lumen
