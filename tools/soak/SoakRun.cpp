/*
 * Runs the instrument through HostDriver for a set length of audio. Before each block the
 * RandomPlayer makes its moves outside the timed section; the block is then rendered, timed on two
 * clocks and checked. The first fault ends the loop, and the result still carries the counts and
 * times gathered up to then.
 */
#include "SoakRun.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

#include "Corvane.h"
#include "HostDriver.h"
#include "OutputBound.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Finiteness is tested first because NaN passes the bound test and is unequal to itself, so it
// would be reported as a channel difference. The right channel is covered by the comparison with
// the left. peak carries over from block to block.
std::optional<SoakFault> check(const std::vector<double>& left, const std::vector<double>& right,
                               int frames, int64_t block, double& peak) {
    for (int i = 0; i < frames; ++i) {
        const double s = left[static_cast<size_t>(i)];
        if (!std::isfinite(s)) return SoakFault{block, i, s, "not finite"};
        if (std::fabs(s) > kOutputBound) return SoakFault{block, i, s, "beyond the output bound"};
        if (s != right[static_cast<size_t>(i)]) return SoakFault{block, i, s, "channels differ"};
        peak = std::fmax(peak, std::fabs(s));
    }
    return std::nullopt;
}

} // namespace

SoakResult runSoak(const SoakSettings& settings) {
    SoakResult result;
    const auto start = Clock::now();

    auto plugin = std::make_unique<Corvane>();
    HostDriver driver(*plugin);
    driver.startUp(settings.sampleRate);
    RandomPlayer player(*plugin, settings.seed);

    const auto totalFrames =
        static_cast<int64_t>(std::llround(settings.minutes * 60.0 * settings.sampleRate));
    // Rounds up so that a remainder gets its own shorter block: 100 frames in blocks of 64 make 2
    // blocks, of 64 and 36 frames.
    const int64_t totalBlocks = (totalFrames + settings.blockFrames - 1) / settings.blockFrames;
    result.times.reserve(static_cast<size_t>(totalBlocks));
    result.cpuTimes.reserve(static_cast<size_t>(totalBlocks));
    result.cpuTimes.reserve(static_cast<size_t>(totalBlocks));

    std::vector<double> left(static_cast<size_t>(settings.blockFrames));
    std::vector<double> right(left.size());
    int64_t done = 0;
    for (int64_t block = 0; block < totalBlocks; ++block) {
        const int frames =
            static_cast<int>(std::min<int64_t>(settings.blockFrames, totalFrames - done));
        player.beforeBlock(frames);

        // The CPU clock is read outside the wall-clock pair, so the cost of reading it stays out
        // of the wall time.
        const int64_t cpuBefore = threadCpuNanoseconds();
        const auto before = Clock::now();
        driver.renderBlock(left.data(), right.data(), frames);
        const auto after = Clock::now();
        result.cpuTimes.add(threadCpuNanoseconds() - cpuBefore);
        result.times.add(
            std::chrono::duration_cast<std::chrono::nanoseconds>(after - before).count());

        // Counted before the check, so a faulty block is included in the total.
        result.blocks = block + 1;
        result.fault = check(left, right, frames, block, result.peak);
        if (result.fault) break;
        done += frames;
        if (driver.idleDue(frames)) plugin->idleCallback();
    }
    result.counts = player.counts();
    result.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}
