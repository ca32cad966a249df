#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "BlockAdapter.h"
#include "Corvane.h"
#include "IPlugAPP.h"
#include "MidiInputQueue.h"
#include "ParameterIds.h"

namespace {

// Records the MIDI the block adapter hands over, on the audio thread.
struct RecordingPlugin : IPlugAPP {
    RecordingPlugin() : IPlugAPP(config()) {}
    static PluginConfig config() {
        PluginConfig c;
        c.channelLayout = "0-2";
        return c;
    }
    void midiCallback(const MidiMessage& m) override { received.push_back(m.data1 | m.data2 << 7); }
    std::vector<int> received;
};

// The MIDI driver's thread pushes while the device callback renders: every
// message arrives once, in order, unless the queue was full and it was counted
// as dropped. Under ThreadSanitizer this also shows the hand-over has no race.
TEST(MidiHandover, DeviceThreadToAudioCallbackKeepsOrderAndLosesNothingUncounted) {
    RecordingPlugin plugin;
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    adapter.prepare(44100.0);
    constexpr int kMessages = 16000; // numbered in the two 7-bit data bytes
    std::atomic<bool> sent{false};
    std::thread device([&] {
        for (int i = 0; i < kMessages; ++i) {
            queue.push(MidiMessage{0, 0x90, static_cast<uint8_t>(i & 0x7F),
                                   static_cast<uint8_t>((i >> 7) & 0x7F)});
            if (i % 64 == 0) std::this_thread::yield();
        }
        sent = true;
    });
    std::vector<float> buffer(2 * 96);
    while (!sent.load() || plugin.received.size() + queue.dropped() < kMessages)
        adapter.render(buffer.data(), 96, 2); // a buffer that is not a multiple of 64
    device.join();

    EXPECT_EQ(plugin.received.size() + queue.dropped(), static_cast<size_t>(kMessages));
    for (size_t i = 1; i < plugin.received.size(); ++i)
        ASSERT_LT(plugin.received[i - 1], plugin.received[i]) << "at " << i;
}

// The same with the instrument in Midi Play: notes from the device thread play
// the voice while it renders, and the output stays finite.
TEST(MidiHandover, NotesFromTheDeviceThreadPlayTheInstrument) {
    Corvane plugin;
    plugin.parameterReset();
    plugin.setParameterFromUser(param::kMidiPlay, 1.0);
    plugin.setSampleRate(44100.0);
    plugin.resetCallback();
    MidiInputQueue queue;
    BlockAdapter adapter(plugin, queue);
    adapter.prepare(44100.0);
    std::atomic<bool> sent{false};
    std::thread device([&] {
        for (int i = 0; i < 200; ++i) {
            const auto key = static_cast<uint8_t>(36 + i % 24);
            queue.push(MidiMessage{0, 0x90, key, static_cast<uint8_t>(i % 2 ? 110 : 80)});
            std::this_thread::yield();
            queue.push(MidiMessage{0, 0x80, key, 0});
        }
        sent = true;
    });
    std::vector<float> buffer(2 * 256);
    bool finite = true;
    int callbacks = 0;
    while (!sent.load() || callbacks < 50) {
        adapter.render(buffer.data(), 256, 2);
        for (float s : buffer)
            finite = finite && std::isfinite(s);
        ++callbacks;
    }
    device.join();
    EXPECT_TRUE(finite);
    EXPECT_FALSE(plugin.voice().awaitingFirstNote());
}

} // namespace
