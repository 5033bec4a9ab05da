/*
 * streamRow starts one thread per bar, each with its own writable copy of the file name, and joins
 * them all before it returns.
 */
#include "stream_row.h"

#include <chrono>
#include <latch>
#include <thread>

#include "lumen-lib/protocol.h"
#include "lumen-lib/stream.h"

namespace lumen_tool {

void streamRow(const std::vector<const Bar*>& bars, const std::string& file,
               unsigned char brightness, std::optional<unsigned int> passes) {
    // A stream only waits for streams that have begun: hold the start until all have.
    running_threads += 1;
    std::latch begun(static_cast<std::ptrdiff_t>(bars.size()));
    std::vector<std::thread> streams;
    const auto total = static_cast<unsigned char>(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        // The lambda captures locals by reference; they outlive the threads because every thread
        // is joined before streamRow returns.
        streams.emplace_back([&, i] {
            std::string name = file;
            const auto id = static_cast<unsigned char>(i);
            begun.count_down();
            if (passes) {
                streamPasses(bars[i]->handle, name.data(), brightness, id, total, *passes);
            } else {
                streamData(bars[i]->handle, name.data(), brightness, id, total);
            }
        });
    }
    // Waits until every thread has counted down, then 20 ms more before running_threads is lowered
    // again.
    begun.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // each takes its weight
    running_threads -= 1;
    for (auto& stream : streams)
        stream.join();
}

}  // namespace lumen_tool
