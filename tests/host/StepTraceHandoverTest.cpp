#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "BlockAdapter.h"
#include "Corvane.h"
#include "MidiInputQueue.h"
#include "ParameterIds.h"
#include "StepTrace.h"
#include "TransportSource.h"

namespace {

// A transport rolling at 120 bpm with bar/beat/tick, read on the audio thread.
class RollingTransport final : public TransportSource {
public:
    bool read(TransportReading& r) override {
        const double beats = static_cast<double>(frame_) * 120.0 / 60.0 / 48000.0;
        r = TransportReading{};
        r.rolling = true;
        r.frame = frame_;
        r.hasBbt = true;
        r.bar = static_cast<int32_t>(beats / 4.0) + 1;
        const double inBar = beats - 4.0 * (r.bar - 1);
        r.beat = static_cast<int32_t>(inBar) + 1;
        r.tick = static_cast<int32_t>((inBar - (r.beat - 1)) * 1920.0);
        frame_ += 256;
        return true;
    }

private:
    int64_t frame_ = 0;
};

} // namespace

// The device callback plays Host Sync with the step trace while the window's
// thread prints it: every step arrives once and in order (8 a second at 120
// bpm). Under ThreadSanitizer this also shows the hand-over has no race.
TEST(StepTraceHandover, StepsPlayedOnTheAudioThreadArePrintedOnTheWindowsThread) {
    Corvane plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    RollingTransport transport;
    StepTrace trace(plugin);
    adapter.setTransport(&transport);
    adapter.setBlockObserver(&trace);
    plugin.parameterReset();
    plugin.setParameterFromUser(param::kHostSync, 1.0);
    adapter.prepare(48000.0);

    constexpr int kCallbacks = 1875; // ten seconds of 256-frame periods
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> out(512);
        for (int i = 0; i < kCallbacks; ++i)
            adapter.render(out.data(), 256, 2);
        done.store(true);
    });
    std::string text;
    // A temporary file rather than fmemopen, which MinGW's C library lacks.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    auto drain = [&] { trace.print(f); };
    while (!done.load()) {
        drain();
        std::this_thread::yield();
    }
    audio.join();
    drain();
    std::rewind(f);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    std::fclose(f);
    // The last block's steps reach the trace when the next block starts.
    std::string expected;
    for (int k = 0; k * 6000 < kCallbacks * 256 - 64; ++k)
        expected += "Corvane: step " + std::to_string(k % 16) + " at transport frame " +
                    std::to_string(6000 * k) + "\n";
    EXPECT_EQ(text, expected);
}
