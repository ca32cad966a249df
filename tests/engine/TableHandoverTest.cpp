/*
 * Checks that wavetables stay whole while two threads are at work. The first test renders a voice
 * on the main thread while another thread changes its drive, and compares the table in use with
 * two references built beforehand. The second regenerates two separate tables at once and compares
 * both with one reference. Comparisons are bitwise, so they rely on equal drive giving identical
 * doubles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "SynthVoice.h"

namespace {

// Turns decibels into linear gain: exp(dB * 0.1151...) equals 10^(dB/20), so 0 gives 1, 20 gives
// 10 and 50 about 316.
std::unique_ptr<BandLimitedTable> shapedTable(double driveDb) {
    auto t = std::make_unique<BandLimitedTable>();
    t->setDrive(std::exp(driveDb * 0.11512925464970228));
    return t;
}

bool sameTable(const BandLimitedTable& a, const BandLimitedTable& b) {
    const size_t levelBytes = sizeof(double) * BandLimitedTable::kLevelLength;
    if (std::memcmp(a.prototype(), b.prototype(), sizeof(double) * BandLimitedTable::kLength) != 0)
        return false;
    for (int k = 0; k < BandLimitedTable::kLevels; ++k)
        if (std::memcmp(a.level(k), b.level(k), levelBytes) != 0) return false;
    return true;
}

// A second thread turns the "Drive" knob back and forth while the audio thread renders.
// Every table the audio side picks up must be one complete generation.
TEST(TableHandover, AudioThreadOnlySeesCompleteTables) {
    const auto soft = shapedTable(0.0);
    const auto hard = shapedTable(50.0);
    auto voice = std::make_unique<SynthVoice>();
    voice->setWaveform(1.0);
    voice->startNote(45, false);

    constexpr int kRegenerations = 60;
    std::atomic<bool> done{false};
    std::thread ui([&] {
        // Odd passes set 50 and the last index is 59, so the newest table must match `hard` at the
        // end.
        for (int i = 0; i < kRegenerations; ++i)
            voice->setDrive(i % 2 == 0 ? 0.0 : 50.0);
        done.store(true, std::memory_order_release);
    });

    int blocks = 0, bad = 0;
    bool finished = false;
    while (!finished) {
        // Read before rendering, not after: once the flag is seen, a full block still runs, so the
        // voice can take up the last drive before the final check.
        finished = done.load(std::memory_order_acquire);
        for (int i = 0; i < 64; ++i) {
            const double s = voice->renderSample();
            if (!std::isfinite(s)) ++bad;
        }
        const BandLimitedTable& b = voice->currentTableB();
        // The construction table (default drive) is allowed until the first handover.
        if (b.drive != BandLimitedTable::defaultDrive() && !sameTable(b, *soft) &&
            !sameTable(b, *hard))
            ++bad;
        ++blocks;
    }
    ui.join();
    EXPECT_EQ(bad, 0);
    EXPECT_GT(blocks, 0);
    EXPECT_TRUE(sameTable(voice->currentTableB(), *hard)) << "the newest table is picked up";
}

// Tables generate with their own spectrum buffers, so generations may overlap.
TEST(TableHandover, ConcurrentGenerationsDoNotInterfere) {
    const auto reference = shapedTable(20.0);
    auto work = [&](int& mismatches) {
        auto t = std::make_unique<BandLimitedTable>();
        for (int i = 0; i < 15; ++i) {
            t->setDrive(std::exp(20.0 * 0.11512925464970228));
            if (!sameTable(*t, *reference)) ++mismatches;
        }
    };
    int a = 0, b = 0;
    // std::thread copies its arguments, hence std::ref; with one counter per thread, read only
    // after the joins, no atomics are needed.
    std::thread first(work, std::ref(a));
    std::thread second(work, std::ref(b));
    first.join();
    second.join();
    EXPECT_EQ(a + b, 0);
}

} // namespace
