// Private state of a Combiner and its animation thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "lumen/combiner.h"

namespace lumen {

class CombinerImpl {
  public:
    explicit CombinerImpl(Region& region);

    // The pause after each step at `frequency` steps per second; 0 means none.
    static std::chrono::microseconds pauseFor(unsigned int frequency);

    // Body of the animation thread: steps until `running` goes false.
    void run(Combiner& c);
    // Ends and joins the animation thread, if one exists (also one that ended by itself).
    void stopThread();

    Region& r;
    std::unique_ptr<Combiner::State[]> state;
    std::unique_ptr<unsigned char[]> leds;
    Combiner::AnimationData animation;
    std::unique_ptr<std::thread> thread;
    std::atomic<bool> running{false};
    std::string animationName;
    std::string animationParameters;
    std::atomic<unsigned int> frequency{0};
    AnimationCallback animationCallback;

    // Held across a step and across every write of states, tables and composed colours.
    // Recursive because a step's callback repaints and Digit::setData goes through
    // setDataBinary. Always taken before the group's paint lock.
    std::recursive_mutex mutex;

  private:
    void pause();
    void reportFailure(const char* what);

    std::unique_ptr<unsigned char[]> _tables[Combiner::layerCount];
    // Lets stopThread wake a pausing thread at once.
    std::mutex _wakeMutex;
    std::condition_variable _wake;
};

}  // namespace lumen
