/*
 * Implements the ProbeLog shared by the tests and registers four test animations in
 * animationFactory before any test runs, so tests can start them by name. TestProbe records each
 * step with its thread, frame, freq, parameters and the factory call that built it; the others
 * throw on their second step, throw from the factory, or paint the ON layer red. All ProbeLog
 * state sits behind one mutex, and each add wakes any waitFor.
 */
#include "probe_animations.h"

#include <stdexcept>

#include "lumen/combiner.h"

namespace lumen::test {

void ProbeLog::clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _steps.clear();
    _factoryCalls = 0;
}

// The lock is released before notifying, so a woken waiter can take the mutex at once.
void ProbeLog::add(ProbeStep step) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _steps.push_back(std::move(step));
    }
    _changed.notify_all();
}

// Counts factory calls, so the first callback built gets instance 1.
int ProbeLog::newInstance() {
    std::lock_guard<std::mutex> lock(_mutex);
    return ++_factoryCalls;
}

int ProbeLog::factoryCalls() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _factoryCalls;
}

// Returns a copy, so callers can look at the steps without holding the lock.
std::vector<ProbeStep> ProbeLog::steps() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _steps;
}

// A function-local static exists from its first use, even when that use comes from another static
// initialiser such as the registration below.
ProbeLog& probeLog() {
    static ProbeLog log;
    return log;
}

namespace {

// Each factory call takes a new instance number and captures it by value, so the recorded steps
// show whether a callback was reused or rebuilt.
AnimationCallback makeProbe(const std::string&) {
    const int instance = probeLog().newInstance();
    return [instance](Combiner&, unsigned int frame, unsigned int freq, const std::string& p) {
        probeLog().add({std::this_thread::get_id(), frame, freq, p, instance});
    };
}

// Fails on its second step, like a running animation meeting a bad colour text.
AnimationCallback makeThrowing(const std::string&) {
    // The counter lives in the mutable lambda, so each built callback starts at 0: its first step
    // passes and its second throws.
    return [steps = 0](Combiner&, unsigned int, unsigned int, const std::string&) mutable {
        if (++steps == 2) {
            throw std::runtime_error("bad colour text");
        }
    };
}

AnimationCallback makeFailingFactory(const std::string&) {
    throw std::runtime_error("bad parameters");
}

// Paints the ON layer red and repaints.
void redOn(Combiner& c, unsigned int, unsigned int, const std::string&) {
    // The ON layer holds three bytes per LED, red first.
    unsigned char* on = c.animationData().matrix[Combiner::ON];
    for (std::size_t i = 0; i < c.size(); ++i) {
        on[3 * i] = 255;
        on[3 * i + 1] = 0;
        on[3 * i + 2] = 0;
    }
    c.setColor();
}

// Runs once while the test binary starts, filling the registry before any test looks up a name.
const bool registered = [] {
    AnimationFactory& registry = animationFactory();
    registry["TestProbe"] = {"(anything) records its steps", makeProbe};
    registry["TestThrow"] = {"fails on its second step", makeThrowing};
    registry["TestBadFactory"] = {"fails to build", makeFailingFactory};
    registry["TestRedOn"] = {"paints the ON layer red",
                             [](const std::string&) { return acSelf(redOn); }};
    return true;
}();

}  // namespace
}  // namespace lumen::test
