// Small animations registered by the tests, recording what the engine calls them with.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumen::test {

struct ProbeStep {
    std::thread::id thread;
    unsigned int frame;
    unsigned int freq;
    std::string params;
    int instance;  // which factory call made the callback object
};

// Every step of the "TestProbe" animation, in order.
class ProbeLog {
  public:
    void clear();
    void add(ProbeStep step);
    int newInstance();
    int factoryCalls();
    std::vector<ProbeStep> steps();
    // Waits until a step matching `pred` has been recorded after the first `from` steps.
    template <class Pred>
    bool waitFor(std::size_t from, Pred pred,
                 std::chrono::seconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, timeout, [&] {
            for (std::size_t i = from; i < _steps.size(); ++i) {
                if (pred(_steps[i])) {
                    return true;
                }
            }
            return false;
        });
    }

  private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<ProbeStep> _steps;
    int _factoryCalls = 0;
};

ProbeLog& probeLog();

}  // namespace lumen::test
