// The plug-in formats' shared processor with its audio thread and its main
// thread at work at once, as in a host: built and run under ThreadSanitizer
// by the tsan preset.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "CorvaneProcessor.h"
#include "ParameterIds.h"
#include "SpscRing.h"

namespace {

TEST(ProcessorConcurrency, AudioAndMainThreadWorkAtOnce) {
    CorvaneProcessor processor;
    const std::string startState = processor.saveState();
    processor.activate(48000.0);
    constexpr int kCalls = 3000;
    constexpr int kFrames = 97; // not a multiple of the block
    std::atomic<bool> audioDone{false};
    bool finite = true;
    // A learnt controller the main thread applies and the audio thread tells the host of.
    ASSERT_TRUE(processor.plugin().midiLearn().assign(71, param::kResonance));
    int begins = 0, ends = 0, values = 0;
    double lastDrive = 0.0;

    std::thread audio([&] {
        std::vector<float> left(kFrames), right(kFrames);
        HostTimeInfo time;
        time.tempo = 100.0;
        time.transportRunning = true;
        for (int call = 0; call < kCalls; ++call) {
            time.samplePosition = static_cast<double>(call) * kFrames;
            // At most 300 changes for the main thread: fewer than its ring holds,
            // however late that thread runs.
            if (call % 10 == 0) lastDrive = static_cast<double>(call % 50 + 1);
            const TimedHostEvent events[] = {
                TimedHostEvent::parameter(0, param::kDrive, lastDrive), // passed to the main thread
                TimedHostEvent::parameter(3, param::kCutOff, 400.0 + call % 1000),
                TimedHostEvent::parameter(5, call % 2 ? param::kMidiPlay : param::kHostSync, 1.0),
                TimedHostEvent::midiMessage(10, 0x90, static_cast<uint8_t>(36 + call % 24), 100),
                TimedHostEvent::midiMessage(90, 0x80, static_cast<uint8_t>(36 + call % 24), 0),
                TimedHostEvent::midiMessage(95, 0xB0, 71, static_cast<uint8_t>(call % 128)),
            };
            const bool withDrive = call % 10 == 0;
            processor.process(withDrive ? events : events + 1, withDrive ? 6 : 5, &time,
                              left.data(), right.data(), kFrames);
            processor.tellHostOfOwnChanges([&](int index, CorvaneProcessor::HostTell kind, double) {
                if (index != param::kResonance) return;
                begins += kind == CorvaneProcessor::HostTell::Begin;
                ends += kind == CorvaneProcessor::HostTell::End;
                values += kind == CorvaneProcessor::HostTell::Value;
            });
            for (int i = 0; i < kFrames; ++i)
                finite = finite && std::isfinite(left[static_cast<std::size_t>(i)]);
        }
        // The last events wait a block (the latency): two more calls play them.
        for (int tail = 0; tail < 2; ++tail)
            processor.process(nullptr, 0, &time, left.data(), right.data(), 64);
        audioDone = true;
    });

    // The main thread: deferred changes and idle calls, editor edits, state.
    int services = 0;
    std::string reason;
    while (!audioDone) {
        services += processor.serviceMainThread() ? 1 : 0;
        processor.setParameter(param::kAccent, 10.0 + services % 80);
        processor.setParameter(param::kGridCell0 + services % 288, services % 2);
        if (services % 200 == 0) {
            const std::string saved = processor.saveState();
            ASSERT_TRUE(processor.loadState(saved, reason)) << reason;
        }
        std::this_thread::yield();
    }
    audio.join();
    processor.serviceMainThread();

    EXPECT_TRUE(finite);
    EXPECT_GT(services, 0);
    // Every gesture the host heard begin has ended, but for the last (the
    // controller has not rested), and each had values.
    EXPECT_GE(begins, 1);
    EXPECT_TRUE(begins == ends || begins == ends + 1) << begins << " " << ends;
    EXPECT_GE(values, begins);
    // Every deferred change arrived, in order: the last one stands.
    EXPECT_EQ(processor.plugin().param(param::kDrive)->value(), lastDrive);
    EXPECT_FALSE(processor.mainThreadWorkWaiting());
    EXPECT_NE(processor.saveState(), startState);
}

TEST(SpscRingConcurrency, EveryItemArrivesOnceInOrder) {
    SpscRing<int, 64> ring;
    constexpr int kItems = 200000;
    std::thread producer([&] {
        for (int i = 0; i < kItems;)
            if (ring.push(i)) ++i;
    });
    int expected = 0;
    while (expected < kItems) {
        int item = -1;
        if (ring.pop(item)) {
            ASSERT_EQ(item, expected);
            ++expected;
        }
    }
    producer.join();
    int extra = 0;
    EXPECT_FALSE(ring.pop(extra));
}

} // namespace
