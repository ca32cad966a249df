#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ParameterIds.h"
#include "PluginRig.h"

// Every allocation in this test program passes through here, so a test can
// count the ones made while the audio path runs.
namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(BlockPath, SteadyPlayingAllocatesNothing) {
    PluginRig rig;
    rig.set(param::kResonance, 100.0);
    rig.set(param::kEnvMode, 100.0);
    rig.plugin.sequencer().randomizePattern(0);
    for (int b = 0; b < 10; ++b)
        rig.block(); // first block starts the voice

    std::vector<double> left(64), right(64);
    double* outs[2] = {left.data(), right.data()};
    const long before = allocations.load();
    for (int b = 0; b < 5000; ++b) {
        if (b % 100 == 0) rig.plugin.midiCallback(MidiMessage{3, 0x90, 50, 100});
        if (b % 700 == 0) rig.plugin.setParameterFromUser(param::kCutOff, 400.0 + b / 10);
        const long start = allocations.load();
        rig.plugin.blockCallback(nullptr, outs, 64);
        EXPECT_EQ(allocations.load(), start) << "block " << b;
        if (b % 1000 == 0) rig.plugin.idleCallback();
    }
    EXPECT_GT(allocations.load(), before - 1);
}

// MIDI at any rate while the host's transport stands is taken at once: the
// queue does not grow and nothing is allocated, block after block.
TEST(BlockPath, MidiWhileTheHostStandsAllocatesNothing) {
    PluginRig rig;
    rig.set(param::kHostSync, 1.0);
    rig.plugin.setTimeInfo(HostTimeInfo{}); // stopped
    std::vector<double> left(64), right(64);
    double* outs[2] = {left.data(), right.data()};
    rig.plugin.blockCallback(nullptr, outs, 64);
    const long before = allocations.load();
    for (int b = 0; b < 20000; ++b) {
        for (int k = 0; k < 8; ++k)
            rig.plugin.midiCallback(MidiMessage{k * 8, 0xB0, 1, static_cast<uint8_t>(b % 128)});
        rig.plugin.midiCallback(MidiMessage{63, 0xFE, 0, 0}); // active sensing
        if (b % 1000 == 0)
            rig.plugin.midiCallback(
                MidiMessage{10, 0x90, static_cast<uint8_t>(48 + b / 1000), 100});
        rig.plugin.blockCallback(nullptr, outs, 64);
        ASSERT_EQ(rig.plugin.midiQueue().unread(), 0u) << "block " << b;
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_EQ(rig.plugin.midiQueue().capacity(), MidiQueue::kCapacity);
    EXPECT_EQ(rig.plugin.droppedMidiMessages(), 0u);
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 19); // the last pattern key: 48 + 19
}

} // namespace
