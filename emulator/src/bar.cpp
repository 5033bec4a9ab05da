/*
 * Implements one emulated bar. receive() takes an outgoing report, applies its command to the bar
 * state and queues an answer; answer() hands out queued answers, with an optional time-out. Each
 * direction holds its own wire mutex while pause() charges the configured report time. Reports in
 * one direction are therefore handled one after another, and this waiting never holds _mutex.
 * State, logs, counters and the answer queue share _mutex, and _answered wakes readers once an
 * answer is queued. Config settings make the bar unplug after some exchanges, go silent, or leave
 * serial requests unanswered.
 */
#include "bar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "report_log.h"

namespace lumen::emulator {
namespace {

// The HID layer keeps a bounded queue of input reports and drops the oldest.
constexpr std::size_t kQueuedAnswers = 30;
constexpr unsigned char kLastCode = 12;

// Takes `micros` to the microsecond. A plain sleep overshoots by the timer slack and the
// wake-up latency, and summed over every report that would charge the code under test for
// time the emulator lost: sleep until shortly before the end, then wait out the rest awake.
void pause(long micros) {
    using Clock = std::chrono::steady_clock;
    // At 200 µs or less the sleep is skipped and the whole wait is a busy loop; a 1000 µs pause
    // sleeps until 800 µs and spins the last 200.
    constexpr auto kAwake = std::chrono::microseconds(200);
    if (micros <= 0)
        return;
    const auto end = Clock::now() + std::chrono::microseconds(micros);
    if (micros > kAwake.count())
        std::this_thread::sleep_until(end - kAwake);
    while (Clock::now() < end) {
    }
}

}  // namespace

std::string BarState::nameText() const {
    // A name with no zero byte gives all kNameSize bytes.
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

Bar::Bar(BarConfig config) : _config(std::move(config)) {
    // Copies at most kNameSize bytes; the rest of the value-initialised array stays zero.
    std::copy_n(_config.name.begin(), std::min(_config.name.size(), kNameSize),
                _state.name.begin());
    _state.savedBrightness = _config.savedBrightness;
    _state.activeSlots = _config.activeSlots;
}

void Bar::opened() {
    std::lock_guard lock(_mutex);
    _answers.clear();
}

bool Bar::unpluggedLocked() const {
    // The check runs before _exchanges is incremented, so with unplugAfter 3 the first three
    // reports are accepted and the fourth is refused.
    return _config.unplugAfter != kNever && _exchanges >= _config.unplugAfter;
}

bool Bar::receive(const unsigned char* report, std::size_t length) {
    {
        std::lock_guard wire(_outWire);  // one report at a time on the bar's pipe
        // The report time is charged before the unplugged check, so a refused report still costs
        // it.
        pause(_config.reportMicros);
    }
    std::lock_guard lock(_mutex);
    if (unpluggedLocked())
        return false;
    ++_exchanges;
    _received.emplace_back(report, report + length);
    _receivedTimes.push_back(std::chrono::steady_clock::now());
    logReport(_config.path, report, length);

    // A malformed report still queues an all-zero answer when answersLocked allows one.
    Answer reply{};
    if (length != kReportSize || report[0] > kLastCode) {
        ++_malformed;
        std::fprintf(stderr, "lumen-emulator: bar %s received a malformed report (%zu bytes)\n",
                     _config.path.c_str(), length);
    } else {
        actLocked(report, reply);
    }
    if (!answersLocked(length > 0 ? report[0] : 0))
        return true;
    // The queue holds at most 30 answers; the 31st drops the oldest.
    if (_answers.size() == kQueuedAnswers)
        _answers.pop_front();
    _answers.push_back(reply);
    _answered.notify_all();
    return true;
}

bool Bar::answersLocked(unsigned char code) {
    // _exchanges has already been incremented here, so with silentAfter 2 the first two reports
    // are answered and the third and later ones are not.
    if (_config.silentAfter != kNever && _exchanges > _config.silentAfter)
        return false;
    // Each code-10 report, malformed ones included, counts toward missSerial; with missSerial 2
    // the third serial request is the first to be answered.
    if (code == 10 && _serialRequests++ < _config.missSerial)
        return false;
    return true;
}

void Bar::actLocked(const unsigned char* cmd, Answer& reply) {
    // Every answer echoes the command code in byte 0.
    reply[0] = cmd[0];
    switch (cmd[0]) {
        case 0:
            std::copy_n(cmd + 1, 24, _state.color.begin());
            _state.brightness = cmd[25];
            break;
        case 1:
            std::copy_n(_state.color.begin(), 24, reply.begin() + 1);
            break;
        case 2:
            _state.running = true;
            break;
        case 3:
            _state.running = false;
            break;
        case 4:
            _state.activeSlots = cmd[1];
            break;
        case 5:
            reply[1] = _state.activeSlots;
            break;
        case 6:
            // An out-of-range slot index makes the write do nothing, and the read at code 7 echoes
            // the index with zero data.
            if (cmd[1] < kSlotCount) {
                Slot& slot = _state.slots[cmd[1]];
                std::copy_n(cmd + 2, 12, slot.color.begin());
                slot.holdFade = cmd[14];
            }
            break;
        case 7:
            reply[1] = cmd[1];
            if (cmd[1] < kSlotCount) {
                const Slot& slot = _state.slots[cmd[1]];
                std::copy_n(slot.color.begin(), 12, reply.begin() + 2);
                reply[14] = slot.holdFade;
            }
            break;
        case 8:
            std::copy_n(cmd + 1, kNameSize, _state.name.begin());
            break;
        case 9:
            std::copy_n(_state.name.begin(), kNameSize, reply.begin() + 1);
            break;
        case 10:
            // The serial goes out lowest byte first: 0x01020304 gives 04 03 02 01.
            for (int k = 0; k < 4; ++k)
                reply[1 + k] = (_config.serial >> (8 * k)) & 0xFF;
            break;
        case 11:
            _state.savedBrightness = cmd[1];
            break;
        case 12:
            reply[1] = _state.savedBrightness;
            break;
    }
}

int Bar::answer(unsigned char* data, std::size_t length, int timeoutMs) {
    Answer reply;
    {
        std::unique_lock lock(_mutex);
        const auto ready = [this] { return !_answers.empty() || unpluggedLocked(); };
        if (timeoutMs < 0) {
            _answered.wait(lock, ready);
        } else if (!_answered.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
            return 0;
        }
        // The queue is empty after the wait only when the bar is unplugged; answers queued before
        // unplugging are still handed out.
        if (_answers.empty())
            return -1;
        reply = _answers.front();
        _answers.pop_front();
    }
    {
        std::lock_guard wire(_inWire);
        pause(_config.reportMicros);
    }
    // A buffer shorter than 32 bytes gets the first `length` bytes, and that count is returned.
    const std::size_t count = std::min(length, reply.size());
    std::copy_n(reply.begin(), count, data);
    return static_cast<int>(count);
}

BarState Bar::state() const {
    std::lock_guard lock(_mutex);
    return _state;
}

void Bar::setState(const BarState& state) {
    std::lock_guard lock(_mutex);
    _state = state;
}

std::vector<Report> Bar::received() const {
    std::lock_guard lock(_mutex);
    return _received;
}

std::vector<std::chrono::steady_clock::time_point> Bar::receivedTimes() const {
    std::lock_guard lock(_mutex);
    return _receivedTimes;
}

void Bar::clearReceived() {
    std::lock_guard lock(_mutex);
    // Both logs are cleared together so that each report keeps its matching time; the malformed
    // count is not reset.
    _received.clear();
    _receivedTimes.clear();
}

std::size_t Bar::malformed() const {
    std::lock_guard lock(_mutex);
    return _malformed;
}

}  // namespace lumen::emulator
