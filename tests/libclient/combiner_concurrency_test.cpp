#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "lumen/combiner.h"
#include "lumen/widgets.h"

namespace lumen {
namespace {

// One LED slice of a bar owned by one widget: every widget fills all its layers with one
// value per step, so a slice that a repaint sends must hold a single value throughout.
struct Slice {
    unsigned int firstDev, lastDev, firstLed, lastLed;
};

// Asserts that client calls never overlap and that no call carries a half-composed slice.
class CheckingClient : public Client {
  public:
    CheckingClient(std::vector<std::string> names, std::vector<Slice> slices)
        : _names(std::move(names)), _slices(std::move(slices)) {}

    const std::vector<std::string>& devices() override { return _names; }

    void setColor(const std::string& serial, const DeviceColor& color) override {
        if (_inside.exchange(true)) {
            ++overlaps;
        }
        const unsigned int bar = static_cast<unsigned int>(std::stoul(serial.substr(1)));
        for (const Slice& s : _slices) {
            if (bar < s.firstDev || bar > s.lastDev) {
                continue;
            }
            const std::uint8_t first = color.colors[s.firstLed].r;
            for (unsigned int l = s.firstLed; l <= s.lastLed; ++l) {
                for (std::uint8_t channel : color.colors[l].v) {
                    if (channel != first) {
                        ++tornSlices;
                    }
                }
            }
        }
        ++calls;
        _inside = false;
    }

    std::atomic<int> overlaps{0};
    std::atomic<int> tornSlices{0};
    std::atomic<long> calls{0};

  private:
    std::vector<std::string> _names;
    std::vector<Slice> _slices;
    std::atomic<bool> _inside{false};
};

// Fills every layer with the step count, one byte at a time, then repaints.
void fillAllLayers(Combiner& c, unsigned int, unsigned int, const std::string&) {
    static thread_local std::uint8_t step = 0;
    ++step;
    Combiner::AnimationData& data = c.animationData();
    for (int layer = 0; layer < Combiner::layerCount; ++layer) {
        // Byte by byte, so that a repaint racing with the fill has a chance to see half of it.
        volatile unsigned char* table = data.matrix[layer];
        for (std::size_t i = 0; i < 3 * c.size(); ++i) {
            table[i] = step;
        }
    }
    c.setColor();
}

const bool registered = [] {
    animationFactory()["TestFillAll"] = {"fills every layer with its step count",
                                         [](const std::string&) { return acSelf(fillAllLayers); }};
    return true;
}();

std::vector<std::string> names(unsigned int count) {
    std::vector<std::string> list;
    for (unsigned int i = 0; i < count; ++i) {
        list.push_back("D" + std::to_string(i));
    }
    return list;
}

TEST(CombinerConcurrency, AnimationsAndCallersNeverInterleave) {
    // Long regions make a step's table fill slow enough for a race to show.
    const std::vector<Slice> slices = {{0, 31, 0, 2}, {0, 31, 3, 5}, {2, 29, 6, 7}};
    CheckingClient client(names(32), slices);
    Group group(client, client.devices());

    std::vector<std::unique_ptr<Unary>> widgets;
    for (const Slice& s : slices) {
        widgets.push_back(
            std::make_unique<Unary>(group, s.firstDev, s.lastDev, s.firstLed, s.lastLed));
    }
    for (auto& w : widgets) {
        // Uniform tables before any repaint, whatever the states.
        w->selectAnimation("TestFillAll", 0, "");
        w->selectAnimation("TestFillAll", 1000, "");
        w->setFrequency(0);  // steps follow each other without pause
    }

    for (unsigned int round = 0; round < 1000; ++round) {
        Unary& w = *widgets[round % widgets.size()];
        w.set(round % 97);
        if (round % 10 == 0) {
            w.selectAnimation("TestFillAll", 0, "");  // one step on this thread
        }
        std::vector<DeviceColor> snapshot;
        {
            std::lock_guard<std::mutex> lock(group.paintMutex());
            snapshot = group.colors;
        }
        ASSERT_EQ(snapshot.size(), 32u);
    }
    for (auto& w : widgets) {
        EXPECT_TRUE(w->_p != nullptr);
        w->stopAnimation();
    }

    EXPECT_EQ(client.overlaps, 0);
    EXPECT_EQ(client.tornSlices, 0);
    EXPECT_GT(client.calls, 1000);
}

// Selecting, retuning and stopping while the threads run, with one that fails on every step.
TEST(CombinerConcurrency, SelectAndStopWhileRunning) {
    const std::vector<Slice> slices = {{0, 1, 0, 7}, {2, 3, 0, 7}};
    CheckingClient client(names(4), slices);
    Group group(client, client.devices());
    Unary first(group, 0, 1, 0, 7);
    Unary second(group, 2, 3, 0, 7);
    first.selectAnimation("TestFillAll", 0, "");
    second.selectAnimation("TestFillAll", 0, "");
    animationFactory()["TestAlwaysThrows"] = {
        "fails at once", [](const std::string&) -> AnimationCallback {
            return [](Combiner&, unsigned int, unsigned int, const std::string&) {
                throw std::runtime_error("always fails");
            };
        }};

    testing::internal::CaptureStderr();
    for (unsigned int round = 0; round < 100; ++round) {
        first.selectAnimation("TestFillAll", 1000 + round % 3, std::to_string(round % 2));
        second.selectAnimation(round % 4 == 0 ? "TestAlwaysThrows" : "TestFillAll", 2000, "");
        second.setFrequency(round % 2 == 0 ? 0 : 5000);
        if (round % 7 == 0) {
            first.stopAnimation();
        }
        first.setData(std::to_string(round % 17));
    }
    first.stopAnimation();
    second.stopAnimation();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(client.overlaps, 0);
    EXPECT_EQ(client.tornSlices, 0);
}

}  // namespace
}  // namespace lumen
