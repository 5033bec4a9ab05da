/*
 * Sets up a Combiner's state, composed colours and one full-size colour table per layer, and
 * drives the animation thread: run steps the callback under the recursive mutex and pauses between
 * steps, and stopThread wakes and joins it.
 */
#include "combiner_impl.h"

#include <algorithm>

#include "lumen/message.h"

namespace lumen {

namespace {

constexpr unsigned char initialLayerColor[Combiner::layerCount] = {0, 255, 85, 170, 255};

}  // namespace

CombinerImpl::CombinerImpl(Region& region)
    : r(region),
      state(std::make_unique<Combiner::State[]>(region.size())),
      leds(std::make_unique<unsigned char[]>(3 * std::size_t{region.size()})) {
    const std::size_t bytes = 3 * std::size_t{region.size()};
    for (int layer = 0; layer < Combiner::layerCount; ++layer) {
        _tables[layer] = std::make_unique<unsigned char[]>(bytes);
        // Every layer starts as one grey level across all its bytes.
        std::fill_n(_tables[layer].get(), bytes, initialLayerColor[layer]);
        animation.matrix[layer] = _tables[layer].get();
    }
}

std::chrono::microseconds CombinerImpl::pauseFor(unsigned int frequency) {
    // At 50 steps per second the pause is 20000 microseconds; above a million steps per second it
    // rounds down to 0.
    return std::chrono::microseconds(frequency == 0 ? 0 : 1000000 / frequency);
}

void CombinerImpl::run(Combiner& c) {
    try {
        while (running) {
            {
                std::lock_guard<std::recursive_mutex> lock(mutex);
                // The lock covers only the step, so callers can take it during the pause.
                animationCallback(c, 0, frequency, animationParameters);
            }
            pause();
        }
    } catch (const std::exception& e) {
        reportFailure(e.what());
    } catch (...) {
        reportFailure("unknown error");
    }
}

void CombinerImpl::pause() {
    // Frequency is read again for each pause, so setFrequency applies from the next pause on.
    const std::chrono::microseconds length = pauseFor(frequency);
    if (length.count() == 0) {
        // Steps follow each other at once; let the callers' threads at the locks in between.
        std::this_thread::yield();
        return;
    }
    std::unique_lock<std::mutex> lock(_wakeMutex);
    _wake.wait_for(lock, length, [this] { return !running; });
}

void CombinerImpl::reportFailure(const char* what) {
    // The thread stays to be joined by the next select, stop or destruction.
    running = false;
    message("Animation ", animationName, " stopped: ", what, '\n');
}

void CombinerImpl::stopThread() {
    if (!thread) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(_wakeMutex);
        // Cleared under _wakeMutex so that a thread between its predicate check and its wait
        // cannot miss the notify.
        running = false;
    }
    _wake.notify_all();
    thread->join();
    thread.reset();
}

}  // namespace lumen
