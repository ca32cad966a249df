/*
 * Runs the offline renderer against a plug-in that logs its calls, and compares the log with the
 * expected sequence: start-up, settings, then blocks of up to 64 frames, each preceded by its
 * events and followed by a write to the sink. Because the plug-in writes the running frame number
 * as its audio, a lost, repeated or swapped block shows up in the collected samples. The sink can
 * end the run early, through a failed write or through keepGoing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfflineRenderer.h"

namespace {

// Logs every call the renderer makes and writes, on both channels, the
// absolute frame number so the written audio shows the block order.
class LoggingPlugin : public IPlugAPP {
public:
    static PluginConfig config() {
        PluginConfig c;
        c.paramCount = 3;
        c.channelLayout = "0-2";
        return c;
    }
    LoggingPlugin() : IPlugAPP(config()) {
        param(0)->initContinuous("A", 5, 0, 10, 1);
        param(1)->initContinuous("B", 0, 0, 10, 1);
        param(2)->initSwitch("C", false);
    }

    void paramChangeCallback(int index) override {
        log.push_back("param " + std::to_string(index) + "=" +
                      std::to_string(static_cast<int>(param(index)->value())));
    }
    void resetCallback() override {
        log.push_back("reset at " + std::to_string(static_cast<int>(sampleRate())));
    }
    void midiCallback(const MidiMessage& m) override {
        log.push_back("midi " + std::to_string(m.data1) + " offset " + std::to_string(m.offset));
    }
    void blockCallback(double** inputs, double** outputs, int frameCount) override {
        EXPECT_EQ(inputs, nullptr);
        log.push_back("block " + std::to_string(frameCount));
        for (int i = 0; i < frameCount; ++i) {
            outputs[0][i] = static_cast<double>(frame + i);
            outputs[1][i] = -static_cast<double>(frame + i);
        }
        frame += frameCount;
    }
    void idleCallback() override { ++idleCalls; }

    std::vector<std::string> log;
    int64_t frame = 0;
    int idleCalls = 0;
};

// The frame counts from the start of the render. The plug-in sees the place within the block
// instead: frame 100 arrives as offset 100 - 64 = 36.
StreamEvent midiAt(int64_t frame, uint8_t key) {
    return {frame, TimedHostEvent::midiMessage(0, 0x90, key, 100)};
}

StreamEvent paramAt(int64_t frame, int index, double value) {
    return {frame, TimedHostEvent::parameter(0, index, value)};
}

struct Collected {
    std::vector<double> left, right;
    // The sink captures this, so the Collected object must stay in place until the render is over.
    // keepGoing is left unset, and the render then runs to its end.
    RenderSink sink() {
        RenderSink s;
        s.write = [this](const double* l, const double* r, int n) {
            left.insert(left.end(), l, l + n);
            right.insert(right.end(), r, r + n);
            return true;
        };
        return s;
    }
};

TEST(OfflineRenderer, StartsUpLikeTheHostThenAppliesSettingsInOrder) {
    LoggingPlugin plugin;
    RenderJob job;
    job.sampleRate = 48000;
    // With no frames to render, start-up and settings still reach the plug-in, but no block does.
    job.frameCount = 0;
    job.settings = {{1, 7}, {0, 5}, {1, 7}}; // equal values still reach paramChangeCallback
    Collected out;
    EXPECT_EQ(renderOffline(plugin, job, out.sink()), RenderOutcome::Completed);
    const std::vector<std::string> want = {"param 0=5", "param 1=0", "param 2=0", "reset at 48000",
                                           "param 1=7", "param 0=5", "param 1=7"};
    EXPECT_EQ(plugin.log, want);
    EXPECT_TRUE(out.left.empty());
}

TEST(OfflineRenderer, HandsEventsOverBeforeTheirBlockWithTheOffsetInside) {
    LoggingPlugin plugin;
    RenderJob job;
    job.frameCount = 200; // blocks of 64, 64, 64, 8
    // Frames 63 and 64 lie on either side of a block edge; 200 and 250 lie past the last frame,
    // 199, and are not delivered. A parameter carries no offset: the one at frame 191, the end of
    // the third block, is applied before that whole block.
    job.events = {midiAt(0, 1),   midiAt(63, 2),     midiAt(64, 3),      paramAt(100, 0, 9),
                  midiAt(100, 4), midiAt(100, 5),    paramAt(191, 2, 1), midiAt(199, 6),
                  midiAt(200, 7), paramAt(250, 1, 3)};
    Collected out;
    EXPECT_EQ(renderOffline(plugin, job, out.sink()), RenderOutcome::Completed);
    const std::vector<std::string> tail(plugin.log.begin() + 4, plugin.log.end());
    const std::vector<std::string> want = {
        "midi 1 offset 0", "midi 2 offset 63", "block 64",         "midi 3 offset 0",
        "param 0=9",       "midi 4 offset 36", "midi 5 offset 36", "block 64",
        "param 2=1",       "block 64",         "midi 6 offset 7",  "block 8"};
    EXPECT_EQ(tail, want);
    EXPECT_EQ(eventsPastEnd(job), 2);
}

TEST(OfflineRenderer, WritesEveryFrameOfBothChannelsInOrder) {
    LoggingPlugin plugin;
    RenderJob job;
    // 1000 frames are 15 blocks of 64 and a last one of 40, so a short final block is covered too.
    job.frameCount = 1000;
    Collected out;
    renderOffline(plugin, job, out.sink());
    ASSERT_EQ(out.left.size(), 1000u);
    ASSERT_EQ(out.right.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(out.left[i], i);
        ASSERT_EQ(out.right[i], -i);
    }
}

TEST(OfflineRenderer, RunsTheIdleCallbackEveryTwentyMillisecondsOfAudio) {
    LoggingPlugin plugin;
    RenderJob job;
    job.frameCount = 44100; // 882 frames make 20 ms; the idle call waits for a block boundary
    Collected out;
    renderOffline(plugin, job, out.sink());
    // The first block boundary at or past 882 frames is 14 * 64 = 896, and the count starts afresh
    // from there. That gives 49 calls, where an exact 882-frame period would fit 50 times.
    EXPECT_EQ(plugin.idleCalls, 44100 / 896);
}

TEST(OfflineRenderer, StopsWhenWritingFailsOrTheCallerCancels) {
    {
        LoggingPlugin plugin;
        RenderJob job;
        job.frameCount = 1000;
        int writes = 0;
        RenderSink sink;
        sink.write = [&](const double*, const double*, int) { return ++writes < 3; };
        EXPECT_EQ(renderOffline(plugin, job, sink), RenderOutcome::WriteFailed);
        EXPECT_EQ(writes, 3);
        // The third block was rendered before its write failed, hence 3 * 64 frames, and no fourth
        // block follows.
        EXPECT_EQ(plugin.frame, 192);
    }
    {
        LoggingPlugin plugin;
        RenderJob job;
        job.frameCount = 1000;
        std::vector<int64_t> progress;
        RenderSink sink;
        sink.write = [](const double*, const double*, int) { return true; };
        // Asked after each block with the frames done so far: 64 lets the render go on, 128 ends
        // it.
        sink.keepGoing = [&](int64_t done) {
            progress.push_back(done);
            return done < 128;
        };
        EXPECT_EQ(renderOffline(plugin, job, sink), RenderOutcome::Cancelled);
        EXPECT_EQ(progress, (std::vector<int64_t>{64, 128}));
    }
}

} // namespace
