// The animations on the combiner's own thread: they keep repainting until stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "lumen/animations.h"
#include "widget_fixture.h"

namespace lumen::animtest {
namespace {

using namespace std::chrono_literals;

struct RunningCase {
    const char* name;
    const char* params;
    // Checks the ON table of a two-bar widget once the animation has stopped.
    std::function<void(const std::vector<Rgb>&)> check;
};

void PrintTo(const RunningCase& tc, std::ostream* os) {
    *os << tc.name << " " << tc.params;
}

const RunningCase kRunningCases[] = {
    {"Color", "1 ff0000 0000ff",
     [](const std::vector<Rgb>& on) {
         EXPECT_EQ(on[0], kRed);
         EXPECT_EQ(on[15], kBlue);
     }},
    {"Wave", "model=revR",
     [](const std::vector<Rgb>& on) {
         EXPECT_LT(on[0][0], 255);
         EXPECT_EQ(on[0][1], 255);
     }},
    // Twenty steps shift every colour out of the region.
    {"Propagate", "pattern=right",
     [](const std::vector<Rgb>& on) {
         for (const Rgb& rgb : on) {
             EXPECT_EQ(rgb, kBlack);
         }
     }},
};

class RunningAnimation : public WidgetTest, public ::testing::WithParamInterface<RunningCase> {};

TEST_P(RunningAnimation, RepaintsUntilStopped) {
    const RunningCase& tc = GetParam();
    makeWidget(2);
    ::testing::internal::CaptureStderr();
    widget->selectAnimation(tc.name, 2000, tc.params);
    // Each step repaints both bars.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (client->calls < 40 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    widget->stopAnimation();
    ::testing::internal::GetCapturedStderr();
    ASSERT_GE(client->calls, 40u);

    const unsigned int afterStop = client->calls;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(client->calls, afterStop);
    tc.check(layer(1));
}

INSTANTIATE_TEST_SUITE_P(Animations, RunningAnimation, ::testing::ValuesIn(kRunningCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumen::animtest
