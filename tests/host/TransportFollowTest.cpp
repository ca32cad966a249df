#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "BlockAdapter.h"
#include "Corvane.h"
#include "MidiInputQueue.h"
#include "ParameterIds.h"
#include "StepTrace.h"
#include "TimebaseReading.h"
#include "TransportFollower.h"

namespace {

constexpr double kRate = 48000.0;

int64_t at(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kRate));
}

// One frame at 48 kHz, in quarter notes at the given tempo.
double frameInBeats(double tempo) {
    return tempo / (60.0 * kRate);
}

} // namespace

// A master's whole ticks bound the position; the follower narrows the bound
// cycle by cycle until it is within a frame of where the master is.
TEST(TransportFollower, WholeTicksOfAMasterNarrowDownToWithinAFrame) {
    struct Case {
        const char* what;
        double tempo;
        int beatsPerBar, beatUnit;
        int period;
    };
    const Case cases[] = {{"120 bpm, 4/4, period 256", 120.0, 4, 4, 256},
                          {"150 bpm, 4/4, period 256", 150.0, 4, 4, 256},
                          {"133 bpm, 3/4, period 128", 133.0, 3, 4, 128},
                          {"90 bpm, 6/8, period 1024", 90.0, 6, 8, 1024}};
    for (const Case& c : cases) {
        const HostTransportModel model(
            kRate, {{0, true, 3.1, c.tempo, 0.0, c.beatsPerBar, c.beatUnit, 0.0}});
        TransportFollower follower;
        double worstAfterSettling = 0.0;
        for (int cycle = 0; cycle < 400; ++cycle) {
            const int64_t frame = static_cast<int64_t>(cycle) * c.period;
            const auto truth = model.at(frame);
            const HostTimeInfo info =
                follower.follow(timebaseReading(truth, frame), kRate, 99.0, c.period);
            ASSERT_TRUE(info.hasBeatPosition && info.hasBarStart && info.transportRunning);
            EXPECT_NEAR(info.tempo, c.tempo, 1e-9) << c.what;
            EXPECT_EQ(info.beatsPerBar, c.beatsPerBar);
            EXPECT_EQ(info.beatUnit, c.beatUnit);
            EXPECT_NEAR(info.barStartBeats, truth.barStart, 1e-9) << c.what << ", cycle " << cycle;
            // Never worse than the master's own tick.
            const double tick = 4.0 / c.beatUnit / 1920.0;
            ASSERT_LE(std::fabs(info.beatPosition - truth.beat), tick) << c.what;
            if (cycle >= 30)
                worstAfterSettling =
                    std::max(worstAfterSettling,
                             std::fabs(info.beatPosition - truth.beat) / frameInBeats(c.tempo));
        }
        EXPECT_LE(worstAfterSettling, 1.0) << c.what << ": frames off after 30 cycles";
    }
}

// Cycles of a whole number of ticks (100 frames at 120 bpm are 8 ticks)
// all fall at the same place within a tick: the readings cannot narrow it
// down, and the position stays within half a tick. A fractional tick from
// the master is taken as it is.
TEST(TransportFollower, CyclesOfWholeTicksStayWithinHalfATickAFractionalTickIsExact) {
    const HostTransportModel model(kRate, {{0, true, 0.37, 120.0}});
    TransportFollower whole;
    TransportFollower fractional;
    const double tick = 1.0 / 1920.0;
    for (int64_t frame = 0; frame < at(1.0); frame += 100) {
        const auto truth = model.at(frame);
        TransportReading r = timebaseReading(truth, frame);
        EXPECT_LE(std::fabs(whole.follow(r, kRate, 99.0, 100).beatPosition - truth.beat),
                  0.5 * tick);
        const double ticks = (truth.beat - truth.barStart) * 1920.0;
        r.hasTickFraction = true;
        r.tickFraction = ticks - std::floor(ticks);
        EXPECT_NEAR(fractional.follow(r, kRate, 99.0, 100).beatPosition, truth.beat, 1e-9);
    }
}

TEST(TransportFollower, ALocateANewTempoOrAStopStartsFromTheMastersTick) {
    // 120 bpm, then a locate to 37.3 beats, then 150 bpm, then stopped.
    const HostTransportModel model(kRate, {{0, true, 0.0, 120.0},
                                           {at(2.0), true, 37.3, 120.0},
                                           {at(3.0), true, 39.3, 150.0},
                                           {at(4.0), false, 41.8, 150.0}});
    TransportFollower follower;
    for (int64_t frame = 0; frame < at(5.0); frame += 256) {
        const auto truth = model.at(frame);
        // A locate moves the transport's frame: a million frames a stretch.
        int64_t stretch = 0;
        for (const auto& s : model.stretches())
            stretch += s.startFrame > 0 && s.startFrame <= frame ? 1 : 0;
        const HostTimeInfo info =
            follower.follow(timebaseReading(truth, frame + 1000000 * stretch), kRate, 99.0, 256);
        EXPECT_EQ(info.transportRunning, truth.playing);
        EXPECT_LE(std::fabs(info.beatPosition - truth.beat), 1.0 / 1920.0) << "frame " << frame;
        EXPECT_NEAR(info.tempo, truth.tempo, 1e-9);
    }
}

// A master that was not finished in a cycle (an xrun) leaves its last
// cycle's bar/beat/tick beside the new frame: passed over once. Two such
// readings in a row, or one with a frame that did not run on as played (a
// locate), are taken as they are.
TEST(TransportFollower, AMastersMissedCycleIsPassedOverALocateIsNot) {
    const HostTransportModel model(kRate, {{0, true, 0.0, 120.0}});
    TransportFollower follower;
    const double frame1 = frameInBeats(120.0);
    double worst = 0.0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        const int64_t frame = static_cast<int64_t>(cycle) * 256;
        // Cycle 100's reading holds cycle 99's bar/beat/tick.
        const int64_t of = cycle == 100 ? frame - 256 : frame;
        TransportReading r = timebaseReading(model.at(of), frame);
        const HostTimeInfo info = follower.follow(r, kRate, 99.0, 256);
        if (cycle >= 30)
            worst = std::max(worst, std::fabs(info.beatPosition - model.at(frame).beat));
    }
    EXPECT_LE(worst, frame1) << "quarter notes off";

    // Two stale readings in a row: the second is taken as it is (its tick's start).
    TransportFollower twice;
    HostTimeInfo info;
    for (int cycle = 0; cycle < 60; ++cycle) {
        const int64_t frame = static_cast<int64_t>(cycle) * 256;
        const int64_t of = cycle >= 50 ? 49 * 256 : frame;
        info = twice.follow(timebaseReading(model.at(of), frame), kRate, 99.0, 256);
        if (cycle == 51) {
            EXPECT_NEAR(info.beatPosition, model.at(49 * 256).beat, 1.0 / 1920.0);
        }
    }
    // A locate onto beat 9 while rolling: the frame jumps, the reading holds.
    TransportFollower located;
    for (int cycle = 0; cycle < 40; ++cycle)
        located.follow(timebaseReading(model.at(cycle * 256), cycle * 256), kRate, 99.0, 256);
    const HostTimeInfo jumped =
        located.follow(timebaseReading(model.at(216000), 216000), kRate, 99.0, 256);
    EXPECT_DOUBLE_EQ(jumped.beatPosition, 9.0);
}

TEST(TransportFollower, WithoutBarAndBeatTheFramesCountAtTheGivenTempo) {
    struct Case {
        const char* what;
        bool hasBbt;
        int32_t bar, beat;
        double ticksPerBeat, beatType, beatsPerMinute;
    };
    // Readings without BBT, and BBT no master could mean.
    const Case cases[] = {{"no BBT", false, 1, 1, 1920.0, 4.0, 120.0},
                          {"bar 0", true, 0, 1, 1920.0, 4.0, 120.0},
                          {"beat 0", true, 1, 0, 1920.0, 4.0, 120.0},
                          {"no ticks to a beat", true, 1, 1, 0.0, 4.0, 120.0},
                          {"beat type 0", true, 1, 1, 1920.0, 0.0, 120.0},
                          {"tempo 0", true, 1, 1, 1920.0, 4.0, 0.0},
                          {"tempo NaN", true, 1, 1, 1920.0, 4.0, std::nan("")}};
    for (const Case& c : cases) {
        TransportReading r;
        r.rolling = true;
        r.frame = 96000;
        r.hasBbt = c.hasBbt;
        r.bar = c.bar;
        r.beat = c.beat;
        r.ticksPerBeat = c.ticksPerBeat;
        r.beatType = c.beatType;
        r.beatsPerMinute = c.beatsPerMinute;
        TransportFollower follower;
        const HostTimeInfo info = follower.follow(r, kRate, 133.0, 256);
        EXPECT_FALSE(info.hasBeatPosition) << c.what;
        EXPECT_EQ(info.tempo, 133.0) << c.what;
        EXPECT_EQ(info.samplePosition, 96000.0) << c.what;
        double beat = 0, barStart = 0, barLength = 0;
        ASSERT_TRUE(info.musicalPosition(kRate, beat, barStart, barLength)) << c.what;
        EXPECT_NEAR(beat, 96000.0 * 133.0 / 60.0 / kRate, 1e-12) << c.what;
    }
}

namespace {

// A transport read once per device callback: a master's readings of the
// model's timeline.
class ScriptedTransport final : public TransportSource {
public:
    ScriptedTransport(const HostTransportModel& model, bool bbt) : model_(model), bbt_(bbt) {}
    bool read(TransportReading& reading) override {
        const auto p = model_.at(streamFrame_);
        if (bbt_) {
            reading = timebaseReading(p, transportFrame());
        } else {
            reading = TransportReading{};
            reading.rolling = p.playing;
            reading.frame = transportFrame();
        }
        return true;
    }
    void advance(int frames) { streamFrame_ += frames; }

private:
    // The transport frame runs with the stream while rolling and stands
    // while stopped; every new stretch starts a million frames further on
    // (a master's locate moves the frame, and how far depends on its map).
    int64_t transportFrame() const {
        const auto& stretches = model_.stretches();
        std::size_t k = 0;
        while (k + 1 < stretches.size() && stretches[k + 1].startFrame <= streamFrame_)
            ++k;
        const int64_t base = static_cast<int64_t>(k) * 1000000;
        return stretches[k].playing ? base + streamFrame_ - stretches[k].startFrame : base;
    }

    const HostTransportModel& model_;
    bool bbt_;
    int64_t streamFrame_ = 0;
};

struct Scene {
    const char* what;
    double seconds;
    std::vector<HostTransportModel::Stretch> stretches;
    bool bbt = true;
};

// JACK starts, stops and locates between cycles: at a multiple of the
// longest period the test plays. A tempo may change anywhere.
int64_t cycleStart(double seconds) {
    return at(seconds) / 1024 * 1024;
}

std::vector<Scene> scenes() {
    return {
        {"constant 120", 4.0, {{0, true, 0.0, 120.0}}},
        {"120, then 150 at bar 3", 7.0, {{0, true, 0.0, 120.0}, {at(4.0), true, 8.0, 150.0}}},
        {"150, a locate to 37.3, one back to 2.1",
         7.0,
         {{0, true, 0.0, 150.0},
          {cycleStart(2.0), true, 37.3, 150.0},
          {cycleStart(4.5), true, 2.1, 150.0}}},
        {"stop, restart in place, restart elsewhere",
         7.0,
         {{0, true, 0.0, 120.0},
          {cycleStart(2.0), false, cycleStart(2.0) * 2.0 / kRate, 120.0},
          {cycleStart(3.0), true, cycleStart(2.0) * 2.0 / kRate, 120.0},
          {cycleStart(4.5), false, 7.0, 120.0},
          {cycleStart(5.0), true, 16.5, 120.0}}},
        // Standing on bar 2 for a second, then rolling: bar 2's step at once.
        {"stopped on bar 2, then rolling",
         3.0,
         {{0, false, 4.0, 120.0}, {cycleStart(1.0), true, 4.0, 120.0}}},
        {"3/4 at 100", 5.0, {{0, true, 0.0, 100.0, 0.0, 3, 4, 0.0}}},
        // Frames only: the "Tempo" knob's 120 bpm.
        {"frames only", 4.0, {{0, true, 0.0, 120.0}}, false},
    };
}

// Corvane in Host Sync behind the standalone's block adapter, one device
// callback after another, reading the transport at each.
std::vector<StepLog::Entry> play(const Scene& scene, int period) {
    const HostTransportModel model(kRate, scene.stretches);
    ScriptedTransport transport(model, scene.bbt);
    Corvane plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    adapter.setTempoParameter(param::kTempo);
    adapter.setTransport(&transport);
    plugin.parameterReset();
    plugin.setParameterFromUser(param::kHostSync, 1.0);
    adapter.prepare(kRate);
    std::vector<float> out(static_cast<std::size_t>(period) * 2);
    std::vector<StepLog::Entry> steps;
    uint64_t seen = 0;
    for (int64_t frame = 0; frame < at(scene.seconds); frame += period) {
        adapter.render(out.data(), period, 2);
        transport.advance(period);
        for (; seen < plugin.stepLog().count(); ++seen)
            steps.push_back(plugin.stepLog().at(seen));
    }
    return steps;
}

} // namespace

TEST(StandaloneTransport, HostSyncPlaysOneStepOnEverySixteenthOfTheMaster) {
    for (const Scene& scene : scenes()) {
        for (const int period : {256, 128, 1024}) {
            const HostTransportModel model(kRate, scene.stretches);
            const std::vector<StepLog::Entry> steps = play(scene, period);
            // Lines up to the last rendered block's start.
            const int64_t end = at(scene.seconds) - 2 * 64;
            const auto lines = model.lines(end);
            std::size_t played = 0;
            while (played < steps.size() && steps[played].frame < end)
                ++played;
            const std::string where =
                std::string(scene.what) + ", period " + std::to_string(period);
            ASSERT_EQ(played, lines.size()) << where;
            // A master's whole ticks: right after a start, a locate or a new
            // tempo the readings place the master within half a tick; half a
            // second of cycles later within a frame.
            double worstSettled = 0.0;
            double worstFresh = 0.0;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                const double off = std::fabs(static_cast<double>(steps[k].frame) - lines[k].frame);
                int64_t since = 0;
                for (const auto& stretch : scene.stretches)
                    if (stretch.startFrame <= lines[k].frame)
                        since = static_cast<int64_t>(lines[k].frame) - stretch.startFrame;
                (since >= at(0.5) ? worstSettled : worstFresh) =
                    std::max(since >= at(0.5) ? worstSettled : worstFresh, off);
                EXPECT_EQ(steps[k].step, lines[k].step) << where << ": line " << k;
            }
            EXPECT_LE(worstSettled, 1.0 + 1e-6) << where << ": frames off, settled";
            // Half a tick at 100 bpm, the slowest tempo here, and the frame.
            EXPECT_LE(worstFresh, 0.5 * kRate * 60.0 / 100.0 / 1920.0 + 1.0)
                << where << ": frames off, just after a change";
        }
    }
}

TEST(StandaloneTransport, WithoutATransportHostSyncStands) {
    Corvane plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    plugin.parameterReset();
    plugin.setParameterFromUser(param::kHostSync, 1.0);
    adapter.prepare(kRate);
    std::vector<float> out(512);
    for (int i = 0; i < 400; ++i)
        adapter.render(out.data(), 256, 2);
    EXPECT_EQ(plugin.stepLog().count(), 0u);
}

TEST(StepTrace, WritesEachStepWithTheTransportFrameItFellOn) {
    const HostTransportModel model(kRate, {{0, true, 0.0, 120.0}});
    ScriptedTransport transport(model, true);
    Corvane plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    StepTrace trace(plugin);
    adapter.setBlockObserver(&trace);
    adapter.setTransport(&transport);
    plugin.parameterReset();
    plugin.setParameterFromUser(param::kHostSync, 1.0);
    adapter.prepare(kRate);
    std::vector<float> out(512);
    for (int64_t frame = 0; frame < at(1.0); frame += 256) {
        adapter.render(out.data(), 256, 2);
        transport.advance(256);
    }
    char buffer[4096] = {};
    std::FILE* text = fmemopen(buffer, sizeof buffer - 1, "w");
    ASSERT_NE(text, nullptr);
    trace.print(text);
    std::fclose(text);
    // Nine sixteenths in 48128 frames at 120 bpm, 6000 frames apart; the
    // transport frame is the stream's in the first stretch.
    std::string expected;
    for (int k = 0; k < 9; ++k)
        expected += "Corvane: step " + std::to_string(k) + " at transport frame " +
                    std::to_string(6000 * k) + "\n";
    EXPECT_EQ(std::string(buffer), expected);
}
