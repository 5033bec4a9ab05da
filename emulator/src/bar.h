// One simulated bar: its state, its faults, the reports it received and its reply queue.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

#include "config.h"
#include "lumen-emulator/emulator.h"

namespace lumen::emulator {

class Bar {
  public:
    explicit Bar(BarConfig config);

    const BarConfig& config() const { return _config; }

    // An open drops answers left from an earlier open, as the HID layer starts afresh.
    void opened();
    // `report` is what reaches the bar. Returns false when the bar is unplugged.
    bool receive(const unsigned char* report, std::size_t length);
    // Copies one answer into `data`: its length, 0 on time-out, -1 when unplugged.
    // A negative `timeoutMs` waits without limit.
    int answer(unsigned char* data, std::size_t length, int timeoutMs);

    BarState state() const;
    void setState(const BarState& state);
    std::vector<Report> received() const;
    std::vector<std::chrono::steady_clock::time_point> receivedTimes() const;
    void clearReceived();
    std::size_t malformed() const;

  private:
    using Answer = std::array<unsigned char, kReportSize>;

    bool unpluggedLocked() const;
    void actLocked(const unsigned char* cmd, Answer& reply);
    bool answersLocked(unsigned char code);

    const BarConfig _config;
    mutable std::mutex _mutex;
    std::mutex _outWire;  // held while a report travels, in each direction
    std::mutex _inWire;
    std::condition_variable _answered;
    BarState _state;
    std::deque<Answer> _answers;
    std::vector<Report> _received;
    std::vector<std::chrono::steady_clock::time_point> _receivedTimes;
    std::size_t _malformed = 0;
    long _exchanges = 0;
    long _serialRequests = 0;
};

}  // namespace lumen::emulator
