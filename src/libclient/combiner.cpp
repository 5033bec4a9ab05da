/*
 * Combines per-LED states with layer colour tables into the colours a region shows, and runs the
 * selected animation on its own thread through CombinerImpl. Each LED's state picks the layer
 * whose three bytes it displays; setDataBinary sets states from bits, and setColor composes them
 * and paints.
 */
#include "lumen/combiner.h"

#include <stdexcept>

#include "combiner_impl.h"

namespace lumen {

Combiner::Combiner(Region& r) : _p(std::make_unique<CombinerImpl>(r)) {}

Combiner::~Combiner() {
    // Stops the thread first, since its loop uses this object and its impl.
    stopAnimation();
}

void Combiner::setData(const std::string&) {
    throw std::runtime_error("Call to unimplemented setData");
}

void Combiner::setDataBinary(unsigned int v) {
    const std::size_t count = size();
    // Each LED takes one bit of v, so regions beyond 32 LEDs are refused.
    if (count > 32) {
        throw std::runtime_error("Region too big");
    }
    std::lock_guard<std::recursive_mutex> lock(_p->mutex);
    for (std::size_t i = 0; i < count; ++i) {
        _p->state[i] = (v >> i) & 1u ? ON : OFF;
    }
    setColor();
}

void Combiner::setColor() {
    std::lock_guard<std::recursive_mutex> lock(_p->mutex);
    const std::size_t count = size();
    unsigned char* const* matrix = _p->animation.matrix;
    unsigned char* leds = _p->leds.get();
    const State* state = _p->state.get();
    for (std::size_t i = 0; i < count; ++i) {
        // LED i shows bytes 3i to 3i+2 of the table of its state's layer.
        const unsigned char* from = matrix[state[i]] + 3 * i;
        leds[3 * i] = from[0];
        leds[3 * i + 1] = from[1];
        leds[3 * i + 2] = from[2];
    }
    _p->r.setColor(leds);
}

Combiner::State* Combiner::stateData() {
    return _p->state.get();
}

Combiner::AnimationData& Combiner::animationData() {
    return _p->animation;
}

std::size_t Combiner::size() const {
    return _p->r.size();
}

std::size_t Combiner::width() const {
    return _p->r.lastDev - _p->r.firstDev + 1;
}

void Combiner::selectAnimation(const std::string& name, unsigned int frequency,
                               const std::string& params) {
    CombinerImpl& p = *_p;
    // Reselecting the running animation with the same text only changes its rate, and the
    // animation keeps its state.
    if (p.running && name == p.animationName && params == p.animationParameters) {
        p.frequency = frequency;
        return;
    }
    if (frequency == 0) {
        // One step on the caller's thread; a running animation goes on untouched.
        AnimationCallback once = animationFactory().at(name).second(params);
        std::lock_guard<std::recursive_mutex> lock(p.mutex);
        once(*this, 0, 0, params);
        return;
    }
    // The old thread is stopped before the new callback is built, so a factory that fails leaves
    // no animation running.
    stopAnimation();
    AnimationCallback callback = animationFactory().at(name).second(params);
    p.animationCallback = std::move(callback);
    p.animationName = name;
    p.animationParameters = params;
    p.frequency = frequency;
    // Set before the thread starts, so that its loop does not end at once.
    p.running = true;
    try {
        p.thread = std::make_unique<std::thread>([this] { _p->run(*this); });
    } catch (...) {
        p.running = false;
        throw;
    }
}

void Combiner::stopAnimation() {
    _p->stopThread();
}

void Combiner::setFrequency(unsigned int frequency) {
    _p->frequency = frequency;
}

}  // namespace lumen
