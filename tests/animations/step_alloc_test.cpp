// Only an animation's first step may allocate: later steps work in place.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "lumen/animations.h"
#include "widget_fixture.h"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// The replaced new takes its memory from malloc, so free is the matching release; the compiler
// cannot see that pairing through the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace lumen::animtest {
namespace {

class StepAllocations : public WidgetTest {
  protected:
    // Allocations made by ten steps after the first.
    std::size_t laterStepAllocations(const AnimationCallback& step, const std::string& params) {
        makeWidget(4);
        ::testing::internal::CaptureStderr();
        step(*widget, 0, 0, params);
        ::testing::internal::GetCapturedStderr();
        const std::size_t before = allocations;
        for (int i = 0; i < 10; ++i) {
            step(*widget, 0, 0, params);
        }
        return allocations - before;
    }
};

TEST_F(StepAllocations, NoneAfterTheFirstStep) {
    Wave wave;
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
    for (const auto& tc : cases) {
        EXPECT_EQ(laterStepAllocations(tc.step, tc.params), 0u) << tc.name;
    }
}

}  // namespace
}  // namespace lumen::animtest
