// Only an animation's first step may allocate: later steps work in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "allocation_counter.h"
#include "lumen/animations.h"
#include "widget_fixture.h"

namespace lumen::animtest {
namespace {

// Counts heap allocations across animation steps on a four-bar widget.
class StepAllocations : public WidgetTest {
  protected:
    // Allocations made by ten steps after the first.
    long laterStepAllocations(const AnimationCallback& step, const std::string& params) {
        makeWidget(4);
        ::testing::internal::CaptureStderr();
        // The first step may allocate, so it runs outside the measured block and its messages are
        // dropped.
        step(*widget, 0, 0, params);
        ::testing::internal::GetCapturedStderr();
        // allocationsDuring counts the allocations made while the lambda runs.
        return heap::allocationsDuring([&] {
            for (int i = 0; i < 10; ++i) {
                step(*widget, 0, 0, params);
            }
        });
    }
};

TEST_F(StepAllocations, NoneAfterTheFirstStep) {
    Wave wave;
    // Stateful animations are passed through std::ref, so every step uses this same object and the
    // state built in its first step. A copy would start over.
    AnimPropagate propagate;
    struct {
        const char* name;
        AnimationCallback step;
        std::string params;
    } const cases[] = {
        {"Color", animColor, "12 ff0000 00ff00 1,2:0000ff"},
        {"Color positioned", animColor, "1 1,2:0000ff 3,3:00ff00"},
        {"Color whole-bar texts", animColor,
         "1 ff0000" + std::string(42, '0') + " 0,1:" + std::string(24, 'f')},
        {"Wave", std::ref(wave), "model=alternate initDir=1,2,3"},
        {"Propagate", std::ref(propagate), "pattern=s dir=0,1 loop=0"},
    };
    // The cases cover layer cycling, positioned entries, and whole-bar texts of 48 and 24 digits.
    for (const auto& tc : cases) {
        EXPECT_EQ(laterStepAllocations(tc.step, tc.params), 0u) << tc.name;
    }
}

}  // namespace
}  // namespace lumen::animtest
