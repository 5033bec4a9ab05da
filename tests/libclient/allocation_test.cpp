// Repaints and animation steps run many times a second: they must not allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "allocation_counter.h"
#include "lumen/widgets.h"

namespace lumen {
namespace {

// Client with `count` bars named D0, D1 and so on that only counts setColor calls; the counter is
// atomic because animation threads call it too.
class CountingClient : public Client {
  public:
    explicit CountingClient(unsigned int count) {
        for (unsigned int i = 0; i < count; ++i) {
            _names.push_back("D" + std::to_string(i));
        }
    }
    const std::vector<std::string>& devices() override { return _names; }
    void setColor(const std::string&, const DeviceColor&) override { ++calls; }

    std::atomic<long> calls{0};

  private:
    std::vector<std::string> _names;
};

TEST(PaintAllocation, WidgetRepaintsAllocateNothing) {
    CountingClient client(32);
    Group group(client, client.devices());
    Digit digit(group, 0, 0, true, false, true);
    Unary unary(group, 0, 31, 5, 7);
    EXPECT_EQ(heap::allocationsDuring([&] {
                  for (unsigned int i = 0; i < 100; ++i) {
                      digit.set(i % 10);
                      // The qualified call repaints through Combiner's own setColor, bypassing any
                      // override in Digit.
                      digit.Combiner::setColor();
                      unary.set(i);
                  }
              }),
              0);
    // The 5 calls that precede the loop, then per iteration 5 from digit.set, 5 from the explicit
    // repaint and 32 from unary.set, one per bar of the group.
    EXPECT_EQ(client.calls, 5 + 100 * (5 + 5 + 32));
}

std::atomic<long> steps{0};

void fillAndPaint(Combiner& c, unsigned int, unsigned int, const std::string&) {
    // Bumps every byte of the ON layer, three per LED, then repaints and counts the step.
    unsigned char* on = c.animationData().matrix[Combiner::ON];
    for (std::size_t i = 0; i < 3 * c.size(); ++i) {
        ++on[i];
    }
    c.setColor();
    ++steps;
}

// Polls every millisecond for up to 20 seconds; the ASSERT fails the test if the count never
// comes.
void waitForSteps(long count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (steps < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(steps, count);
}

TEST(PaintAllocation, AnimationStepsAllocateNothing) {
    animationFactory()["TestFillAndPaint"] = {
        "", [](const std::string&) { return acSelf(fillAndPaint); }};
    CountingClient client(8);
    Group group(client, client.devices());
    Unary unary(group, 0, 7, 0, 7);
    unary.selectAnimation("TestFillAndPaint", 5000, "some parameters");
    // Three steps come first, so starting the thread and its first steps fall outside the measured
    // window.
    waitForSteps(3);
    const long stepsBefore = steps;
    EXPECT_EQ(heap::allocationsDuring([&] { waitForSteps(stepsBefore + 50); }), 0);
    unary.stopAnimation();
}

}  // namespace
}  // namespace lumen
