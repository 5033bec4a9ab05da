// Live playback of sequence files from the host.
#include "lumen-lib/stream.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lumen-lib/colors.h"
#include "lumen-lib/protocol.h"
#include "sequence_format.h"

using namespace lumen_lib;

std::atomic<std::uint8_t> running_threads{0};

namespace {

// fgets reads at most 883 characters of a line; longer lines come in pieces.
constexpr int kLineBuffer = 884;

// This stream's share of running_threads, given back on every way out.
class Weight {
  public:
    explicit Weight(std::uint8_t weight) : _weight(weight) { running_threads += weight; }
    ~Weight() { drop(_weight); }
    Weight(const Weight&) = delete;
    Weight& operator=(const Weight&) = delete;

    void drop(std::uint8_t amount) {
        running_threads -= amount;
        _weight -= amount;
    }
    std::uint8_t held() const { return _weight; }
    // Weight that another stream already added to the counter on this one's behalf.
    void counted(std::uint8_t amount) { _weight += amount; }
    void add(std::uint8_t amount) {
        running_threads += amount;
        _weight += amount;
    }

  private:
    std::uint8_t _weight;
};

// A place where streams wait for each other: the rendezvous (every weight given back) or
// the sync points (every stream parked). The stream that sees the counter reach its mark
// releases all waiting streams at once and takes their next weights for them, so that no
// waiting stream is left out of the count while it has yet to notice the release.
struct Release {
    std::mutex mutex;
    unsigned int count = 0;
    unsigned int pendingWeight = 0;
};

Release rendezvous_release;
Release sync_release;

// Gives back `drop` of the stream's weight and waits, testing every 1 ms, until `ready` holds
// or another stream released; the stream then holds `next`. As after every release, a
// pause of 5 ms follows.
template <typename Ready>
void waitForRelease(Weight& weight, std::uint8_t drop, std::uint8_t next, Release& release,
                    Ready ready) {
    unsigned int seen = 0;
    {
        std::lock_guard lock(release.mutex);
        seen = release.count;
        weight.drop(drop);
        release.pendingWeight += next;
    }
    for (;;) {
        {
            std::lock_guard lock(release.mutex);
            if (release.count != seen)
                break;
            if (ready()) {
                running_threads += static_cast<std::uint8_t>(release.pendingWeight);
                release.pendingWeight = 0;
                ++release.count;
                break;
            }
        }
        delay(1);
    }
    weight.counted(next);
    delay(5);
}

// Gives back all of the stream's weight and waits until every stream has: all have finished
// reading, their intro or their previous pass. The stream then holds `next`.
void rendezvous(Weight& weight, std::uint8_t next) {
    waitForRelease(weight, weight.held(), next, rendezvous_release,
                   [] { return running_threads.load() == 0; });
}

struct Slot {
    char colour[kBlockDigits + 1] = {};
    char hold[2] = {};
    char fade[2] = {};  // the fade into this slot
};

struct Sequence {
    int loopStart = 0;
    std::vector<Slot> slots;
};

bool isSyncPoint(int slot, int loopStart, int active) {
    return slot < loopStart + 3 && slot < active - 3 && slot % 5 == 0;
}

// Reads the file; nullopt (with its message) when it cannot be used.
std::optional<Sequence> readSequence(const char* filename, unsigned char id,
                                     unsigned char totalDevices) {
    std::FILE* file = std::fopen(filename, "rb");
    if (file == nullptr) {
        std::printf("%s did not open.\r\n", filename);
        return std::nullopt;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    char text[kLineBuffer];
    int lineNumber = 0;
    bool multiple = false;
    CountLine count;
    while (!(lineNumber > 2 && count.active != 0) && std::fgets(text, sizeof text, file)) {
        if (lineNumber == 1) {
            const int format = sequenceFormat(text, false);
            if (format == 0) {
                std::fprintf(stderr, "Unknown file format.\r\n");
                return std::nullopt;
            }
            multiple = format == 2;
        } else if (lineNumber == 2) {
            count = readCountLine(SequenceLine(text), multiple, id);
        }
        ++lineNumber;
    }
    const int active = count.active > 0 ? count.active : 0;
    if (active > 0 && !count.usable()) {
        printBadLoopStart(count);
        return std::nullopt;
    }
    Sequence sequence;
    sequence.loopStart = active > 0 ? count.loopStart : 0;
    sequence.slots.resize(active);
    printDeviceNotices(count.deviceCount, id, totalDevices);

    for (; std::fgets(text, sizeof text, file); ++lineNumber) {
        if (lineNumber < 3 || lineNumber > active + 2)
            continue;
        const int shift = columnShift(lineNumber);
        const int slot = lineNumber - 3;
        const SequenceLine line(text);
        line.block(count.deviceNumber, shift, sequence.slots[slot].colour);
        sequence.slots[slot].hold[0] = line.holdChar(shift);
        // The fade written on a slot's line leads out of it, into the next slot.
        sequence.slots[(slot + 1) % active].fade[0] = line.fadeChar(shift);
    }
    return sequence;
}

void play(hid_device* handle, Slot& slot, unsigned char brightness) {
    const std::unique_ptr<char[]> colour(makeHumanColor(slot.colour));
    fade(handle, colour.get(), slot.fade, brightness);
    hold(slot.hold);
}

void stream(hid_device* handle, const char* filename, unsigned char brightness, unsigned char id,
            unsigned char totalDevices, std::optional<unsigned int> passes) {
    Weight weight(1);
    std::optional<Sequence> sequence = readSequence(filename, id, totalDevices);
    if (!sequence)
        return;
    const int active = static_cast<int>(sequence->slots.size());
    rendezvous(weight, active > 0 ? 1 : 0);  // the stream then holds the intro's weight
    if (active == 0)
        return;

    for (int slot = 0; slot < sequence->loopStart; ++slot) {
        play(handle, sequence->slots[slot], brightness);
    }

    for (unsigned int pass = 0; !passes || pass < *passes; ++pass) {
        rendezvous(weight, 2);  // gives back the intro's or the previous pass's weight
        for (int slot = sequence->loopStart; slot < active; ++slot) {
            play(handle, sequence->slots[slot], brightness);
            if (isSyncPoint(slot, sequence->loopStart, active)) {
                // Parked here with weight 1: released once every stream is.
                waitForRelease(weight, 1, 1, sync_release,
                               [totalDevices] { return running_threads.load() <= totalDevices; });
            }
        }
    }
}

}  // namespace

void streamData(hid_device* handle, char* filename, unsigned char brightness, unsigned char id,
                unsigned char totalDevices) {
    stream(handle, filename, brightness, id, totalDevices, std::nullopt);
}

void streamPasses(hid_device* handle, char* filename, unsigned char brightness, unsigned char id,
                  unsigned char totalDevices, unsigned int passes) {
    stream(handle, filename, brightness, id, totalDevices, passes);
}

void fade(hid_device* handle, char* userColor, char* fadeTime, unsigned char brightness) {
    const std::unique_ptr<char[]> shown(getColor(handle));
    const std::unique_ptr<unsigned char[]> from(makeColor(shown.get(), true));
    const std::unique_ptr<unsigned char[]> to(makeColor(userColor, true));
    const FadeTiming timing = fadeTiming(fadeTime);
    double stepSize[24];
    for (int j = 0; j < 24; ++j) {
        stepSize[j] = (static_cast<double>(from[j]) - static_cast<double>(to[j])) / timing.steps;
    }
    unsigned char step[24];
    for (unsigned int i = 0; i < timing.steps; ++i) {
        if (i + 1 == timing.steps) {
            std::memcpy(step, to.get(), sizeof step);
        } else {
            for (int j = 0; j < 24; ++j) {
                step[j] = static_cast<unsigned char>(
                    static_cast<unsigned int>(from[j] - stepSize[j] * (i + 1)));
            }
        }
        setColor(handle, step, brightness);
        delay(timing.pauseMs);
    }
}

void hold(char* holdTime) {
    delay(holdMs(holdTime));
}
