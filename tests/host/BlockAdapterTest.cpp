#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "BlockAdapter.h"
#include "Corvane.h"
#include "IPlugAPP.h"
#include "MidiInputQueue.h"

namespace {

// Writes a running frame counter (left) and its negative (right), and notes
// the counter value at which each MIDI message arrived.
struct CountingPlugin : IPlugAPP {
    CountingPlugin() : IPlugAPP(config()) {}
    static PluginConfig config() {
        PluginConfig c;
        c.channelLayout = "0-2";
        return c;
    }
    void blockCallback(double**, double** outputs, int frameCount) override {
        blockSizes.push_back(frameCount);
        for (int i = 0; i < frameCount; ++i) {
            outputs[0][i] = static_cast<double>(frames);
            outputs[1][i] = -static_cast<double>(frames);
            ++frames;
        }
    }
    void midiCallback(const MidiMessage& m) override {
        midiAt.push_back(frames);
        midiData.push_back(m.data1);
    }
    long frames = 0;
    std::vector<int> blockSizes;
    std::vector<long> midiAt;
    std::vector<int> midiData;
};

} // namespace

class BufferSizes : public ::testing::TestWithParam<int> {};

TEST_P(BufferSizes, EveryFrameComesOutOnceInOrderFromWhole64FrameBlocks) {
    const int buffer = GetParam();
    CountingPlugin plugin;
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    adapter.prepare(44100.0);
    std::vector<float> out(static_cast<size_t>(buffer) * 2);
    long expected = 0;
    for (int callback = 0; callback < 50; ++callback) {
        adapter.render(out.data(), buffer, 2);
        for (int i = 0; i < buffer; ++i, ++expected) {
            ASSERT_EQ(out[2 * i], static_cast<float>(expected)) << "callback " << callback;
            ASSERT_EQ(out[2 * i + 1], -static_cast<float>(expected));
        }
    }
    for (int size : plugin.blockSizes)
        EXPECT_EQ(size, 64);
    // Never more than one block ahead of the device.
    EXPECT_LT(plugin.frames - expected, 64);
}

INSTANTIATE_TEST_SUITE_P(Table, BufferSizes, ::testing::Values(1, 32, 64, 96, 100, 256, 4096));

TEST(BlockAdapter, MidiIsHandedOverJustBeforeTheNextBlock) {
    CountingPlugin plugin;
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    adapter.prepare(44100.0);
    std::vector<float> out(96 * 2);
    adapter.render(out.data(), 96, 2); // renders blocks 0 and 1, 32 frames left over
    queue.push({0, 0x90, 36, 100});
    queue.push({0, 0x80, 36, 0});
    adapter.render(out.data(), 32, 2); // the left-over frames: no new block yet
    EXPECT_TRUE(plugin.midiAt.empty());
    adapter.render(out.data(), 1, 2);
    EXPECT_EQ(plugin.midiAt, (std::vector<long>{128, 128}));
    EXPECT_EQ(plugin.midiData, (std::vector<int>{36, 36}));
}

TEST(BlockAdapter, ResetDropsTheFramesOfTheOldStream) {
    CountingPlugin plugin;
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    adapter.prepare(44100.0);
    std::vector<float> out(64 * 2);
    adapter.render(out.data(), 10, 2);
    adapter.prepare(44100.0);
    adapter.render(out.data(), 1, 2);
    EXPECT_EQ(out[0], 64.0f);
}

TEST(BlockAdapter, ExtraDeviceChannelsAreSilent) {
    CountingPlugin plugin;
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    adapter.prepare(44100.0);
    std::vector<float> out(3 * 4, 7.0f);
    adapter.render(out.data(), 3, 4);
    EXPECT_EQ(out[4 + 0], 1.0f);
    EXPECT_EQ(out[4 + 1], -1.0f);
    EXPECT_EQ(out[4 + 2], 0.0f);
    EXPECT_EQ(out[4 + 3], 0.0f);
}

// The instrument's clock where no server period can be lost: the default
// pattern through the device callback as the standalone runs it under JACK
// (48 kHz, 256-frame buffers) starts a note every sixteenth, 6000 frames at
// 120 bpm, with no gap longer or shorter than the clock's rounding allows.
TEST(DeviceCallback, TheDefaultPatternKeepsTheInstrumentsClock) {
    Corvane plugin;
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    plugin.parameterReset();
    adapter.prepare(48000.0);
    std::vector<float> left;
    std::vector<float> out(2 * 256);
    for (int callback = 0; callback < 2 * 48000 / 256; ++callback) {
        adapter.render(out.data(), 256, 2);
        for (int i = 0; i < 256; ++i)
            left.push_back(out[2 * i]);
    }
    float peak = 0.0f;
    for (float v : left)
        peak = std::max(peak, std::fabs(v));
    ASSERT_GT(peak, 1e-3f) << "the default pattern is silent";
    // Between steps the level falls far below a millionth of the peak.
    std::vector<long> starts;
    int quiet = 1000;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (std::fabs(left[i]) > 1e-6f * peak) {
            if (quiet >= 1000) starts.push_back(static_cast<long>(i));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    ASSERT_GE(starts.size(), 15u);
    // The first note rises from cleared filters for a few frames: the
    // gaps from the second note on.
    for (std::size_t k = 2; k < starts.size(); ++k)
        EXPECT_NEAR(double(starts[k] - starts[k - 1]), 6000.0, 1.0) << "step " << k;
}
