#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "ArrivalClock.h"
#include "BlockAdapter.h"
#include "Corvane.h"
#include "MidiClockFollower.h"
#include "MidiInputQueue.h"
#include "ParameterIds.h"
#include "TransportSource.h"

namespace {

constexpr double kRate = 48000.0;
constexpr uint8_t kClock = 0xF8, kStart = 0xFA, kContinue = 0xFB, kStop = 0xFC,
                  kSongPosition = 0xF2;

int64_t nanoseconds(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * 1e9));
}

// What a sender of MIDI clock sends, and the sixteenths its own sequencer
// plays: every 6th clock while it runs, the step being the sixteenth's place
// in a bar of 16.
class ClockScript {
public:
    struct Sent {
        int64_t ns = 0;
        MidiMessage message;
    };
    struct Line {
        double seconds = 0.0;
        int step = 0;
    };

    explicit ClockScript(double jitterSeconds = 0.0, unsigned seed = 1)
        : jitter_(jitterSeconds), random_(seed) {}

    void start() {
        send(t_, kStart);
        position_ = 0;
        running_ = true;
        t_ += 0.002; // the first clock right after
    }
    void stop() {
        send(t_, kStop);
        running_ = false;
    }
    void resume() {
        send(t_, kContinue);
        running_ = true;
        t_ += 0.002;
    }
    void songPosition(int sixteenths) {
        send(t_, kSongPosition, static_cast<uint8_t>(sixteenths & 0x7F),
             static_cast<uint8_t>(sixteenths >> 7));
        position_ = 6 * sixteenths;
        t_ += 0.002;
    }
    // `count` clocks at `bpm`, each off its place by up to the jitter.
    void clocks(int count, double bpm) {
        std::uniform_real_distribution<double> off(-jitter_, jitter_);
        for (int i = 0; i < count; ++i) {
            send(t_ + (jitter_ > 0.0 ? off(random_) : 0.0), kClock);
            if (running_) {
                if (position_ % 6 == 0)
                    lines_.push_back({t_, static_cast<int>((position_ / 6) % 16)});
                ++position_;
            }
            t_ += 60.0 / (bpm * 24.0);
        }
    }
    void wait(double seconds) { t_ += seconds; }

    const std::vector<Sent>& sent() const { return sent_; }
    const std::vector<Line>& lines() const { return lines_; }
    double seconds() const { return t_; }

private:
    void send(double at, uint8_t status, uint8_t d1 = 0, uint8_t d2 = 0) {
        MidiMessage m;
        m.status = status;
        m.data1 = d1;
        m.data2 = d2;
        sent_.push_back({nanoseconds(at), m});
    }

    double t_ = 0.1;
    double jitter_;
    std::mt19937 random_;
    int64_t position_ = 0;
    bool running_ = false;
    std::vector<Sent> sent_;
    std::vector<Line> lines_;
};

// The device callbacks' clock: the callback for stream frame f starts at f / kRate.
int64_t scriptedNow = 0;
int64_t readScriptedNow() {
    return scriptedNow;
}

// A JACK transport rolling from frame 0 with frames only (the "Tempo" knob's 120 bpm).
struct RollingTransport final : TransportSource {
    bool read(TransportReading& reading) override {
        reading = TransportReading{};
        reading.rolling = true;
        reading.frame = frame;
        return true;
    }
    int64_t frame = 0;
};

struct Played {
    std::vector<StepLog::Entry> steps;
    std::vector<bool> runningAt; // the host time's transport flag, per callback
};

// Corvane in Host Sync behind the standalone's block adapter: the script's
// messages go into the MIDI input queue, stamped with when they were sent,
// before the device callback that follows them.
Played play(const ClockScript& script, int period, double seconds,
            RollingTransport* transport = nullptr) {
    Corvane plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    adapter.setArrivalClock(&readScriptedNow);
    adapter.setTempoParameter(param::kTempo);
    if (transport != nullptr) adapter.setTransport(transport);
    plugin.parameterReset();
    plugin.setParameterFromUser(param::kHostSync, 1.0);
    adapter.prepare(kRate);
    std::vector<float> out(static_cast<std::size_t>(period) * 2);
    Played played;
    std::size_t next = 0;
    uint64_t seen = 0;
    for (int64_t frame = 0; frame < static_cast<int64_t>(seconds * kRate); frame += period) {
        scriptedNow = nanoseconds(static_cast<double>(frame) / kRate);
        const auto& sent = script.sent();
        for (; next < sent.size() && sent[next].ns <= scriptedNow; ++next)
            midi.push(sent[next].message, sent[next].ns);
        adapter.render(out.data(), period, 2);
        if (transport != nullptr) transport->frame += period;
        played.runningAt.push_back(plugin.timeInfo().transportRunning);
        for (; seen < plugin.stepLog().count(); ++seen)
            played.steps.push_back(plugin.stepLog().at(seen));
    }
    return played;
}

// The frame a sixteenth of the sender is heard on: a message is due one
// device callback after it came.
double dueFrame(double seconds, int period) {
    return seconds * kRate + period;
}

struct Scene {
    const char* what;
    ClockScript script;
    double toleranceFrames; // beyond the frame rounding
};

std::vector<Scene> scenes() {
    std::vector<Scene> all;
    {
        ClockScript s;
        s.start();
        s.clocks(24 * 8, 120.0);
        all.push_back({"steady 120 bpm", s, 0.0});
    }
    {
        // Faster in the middle of a beat, then much slower: the slower clocks
        // come later than the tempo so far says, and their steps wait for them.
        ClockScript s;
        s.start();
        s.clocks(24 * 4 + 9, 120.0);
        s.clocks(24 * 4, 150.0);
        s.clocks(24 * 4, 80.0);
        all.push_back({"120, 150 and 80 bpm", s, 0.0});
    }
    {
        ClockScript s(0.001, 7);
        s.start();
        s.clocks(24 * 12, 120.0);
        all.push_back({"120 bpm, every clock up to 1 ms off", s, 0.001 * kRate});
    }
    {
        // Clocks go on while stopped, as many senders do.
        ClockScript s;
        s.start();
        s.clocks(24 * 3 + 5, 130.0);
        s.stop();
        s.clocks(24 * 2, 130.0);
        s.resume();
        s.clocks(24 * 3, 130.0);
        s.stop();
        s.clocks(30, 130.0);
        s.start();
        s.clocks(24 * 2, 130.0);
        all.push_back({"Start, Stop, Continue, Stop, Start", s, 0.0});
    }
    {
        // Stopped, the sender is moved to sixteenth 37 (bar 3, step 5), and
        // continues there; then sent back to the start and continued.
        ClockScript s;
        s.clocks(24, 100.0);
        s.songPosition(37);
        s.clocks(12, 100.0);
        s.resume();
        s.clocks(24 * 3, 100.0);
        s.stop();
        s.songPosition(0);
        s.resume();
        s.clocks(24 * 2, 100.0);
        all.push_back({"Song Position Pointer to 37 and to 0", s, 0.0});
    }
    return all;
}

} // namespace

// Every sixteenth of the sender plays one step, the right one, on the frame
// its clock came on (one device callback later). Device periods that are not
// a multiple of the instrument's 64-frame block place a message no earlier
// than the first block not yet rendered: up to 63 frames later.
TEST(MidiClock, StepsFallOnTheSendersSixteenths) {
    for (const Scene& scene : scenes()) {
        for (const int period : {256, 1024, 100}) {
            const std::string where =
                std::string(scene.what) + ", period " + std::to_string(period);
            const Played played = play(scene.script, period, scene.script.seconds() + 0.1);
            const auto& lines = scene.script.lines();
            ASSERT_EQ(played.steps.size(), lines.size()) << where;
            const double blockLate = period % 64 == 0 ? 0.0 : 63.0;
            double worst = 0.0;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                const double off =
                    static_cast<double>(played.steps[k].frame) - dueFrame(lines[k].seconds, period);
                EXPECT_GE(off, -scene.toleranceFrames - 1.0) << where << ": line " << k;
                EXPECT_LE(off, scene.toleranceFrames + blockLate + 1.0) << where << ": line " << k;
                EXPECT_EQ(played.steps[k].step, lines[k].step) << where << ": line " << k;
                worst = std::max(worst, std::fabs(off));
            }
            RecordProperty(where, std::to_string(worst));
        }
    }
}

// The tempo is the mean spacing of the last 24 clocks: +-1 ms on every clock
// at 120 bpm (20.8 ms apart) leaves it within 0.5 %; a new tempo is taken
// within a beat.
TEST(MidiClock, TempoIsTheSmoothedSpacingOfTheClocks) {
    MidiClockFollower follower;
    follower.prepare(kRate);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> off(-0.001, 0.001);
    MidiMessage clock;
    clock.status = kClock;
    double t = 0.0;
    double worstJittered = 0.0;
    for (int i = 0; i < 24 * 8; ++i) {
        const auto frame = static_cast<int64_t>(std::llround((t + off(random)) * kRate));
        follower.receive(clock, frame);
        const double tempo = follower.timeAt(frame, 99.0).tempo;
        if (i >= 24) worstJittered = std::max(worstJittered, std::fabs(tempo / 120.0 - 1.0));
        t += 60.0 / (120.0 * 24.0);
    }
    EXPECT_LT(worstJittered, 0.005);
    // 24 intervals at 90 bpm after the last one at 120.
    for (int i = 0; i < 25; ++i) {
        follower.receive(clock, static_cast<int64_t>(std::llround(t * kRate)));
        t += 60.0 / (90.0 * 24.0);
    }
    EXPECT_NEAR(follower.timeAt(static_cast<int64_t>(t * kRate), 99.0).tempo, 90.0, 0.1);
    // Before two clocks, the fallback.
    MidiClockFollower fresh;
    fresh.prepare(kRate);
    EXPECT_NEAR(fresh.timeAt(0, 99.0).tempo, 99.0, 1e-9);
}

// A clock that stops coming while the sender plays (a cable pulled): no step
// after its last clock, and half a second later the host time stops.
TEST(MidiClock, AClockThatStopsComingStopsTheSequencerAfterTheTimeout) {
    ClockScript s;
    s.start();
    s.clocks(24 * 2 + 5, 120.0);
    const double lastClock = s.seconds() - 60.0 / (120.0 * 24.0);
    const Played played = play(s, 256, lastClock + 1.5);
    ASSERT_EQ(played.steps.size(), s.lines().size());
    for (std::size_t k = 0; k < played.runningAt.size(); ++k) {
        const double seconds = static_cast<double>(k * 256) / kRate;
        const double since = seconds - lastClock;
        if (since > MidiClockFollower::kTimeoutSeconds + 0.02) {
            EXPECT_FALSE(played.runningAt[k]) << seconds << " s";
        } else if (since > 0.0 && since < MidiClockFollower::kTimeoutSeconds - 0.02) {
            EXPECT_TRUE(played.runningAt[k]) << seconds << " s";
        }
    }
}

// With JACK transport rolling too, the MIDI clock has the say while it
// comes; after its timeout the transport's time is back.
TEST(MidiClock, TakesOverFromTheTransportWhileItComes) {
    ClockScript s;
    s.wait(1.0); // the transport alone: 120 bpm from frame 0
    s.start();
    s.clocks(24 * 4, 100.0);
    const double lastClock = s.seconds() - 60.0 / (100.0 * 24.0);
    RollingTransport transport;
    const Played played = play(s, 256, lastClock + 2.0, &transport);
    const double clockFrom = dueFrame(s.sent().front().ns * 1e-9, 256);
    const double clockUntil = dueFrame(lastClock + MidiClockFollower::kTimeoutSeconds, 256);
    std::vector<double> transportSteps, clockSteps;
    for (const StepLog::Entry& e : played.steps) {
        const auto frame = static_cast<double>(e.frame);
        if (frame < clockFrom) {
            transportSteps.push_back(frame);
        } else if (frame <= clockUntil) {
            clockSteps.push_back(frame);
        } else {
            // The transport's 120 bpm grid again: 6000 frames a sixteenth.
            EXPECT_NEAR(std::fmod(frame, 6000.0), 0.0, 1.0) << frame;
            transportSteps.push_back(frame);
        }
    }
    ASSERT_EQ(clockSteps.size(), s.lines().size());
    for (std::size_t k = 0; k < clockSteps.size(); ++k)
        EXPECT_NEAR(clockSteps[k], dueFrame(s.lines()[k].seconds, 256), 1.0) << "line " << k;
    // 1 s before the clock, and the second after its timeout ends, on the transport.
    EXPECT_GE(transportSteps.size(), 8u + 6u);
}

// Other MIDI goes to the instrument as before; the clock's messages do not.
TEST(MidiClock, OtherMessagesReachTheInstrument) {
    struct Counting : IPlugAPP {
        Counting() : IPlugAPP(PluginConfig{}) {}
        void blockCallback(double**, double**, int) override {}
        void midiCallback(const MidiMessage& m) override { statuses.push_back(m.status); }
        std::vector<int> statuses;
    } plugin;
    MidiInputQueue midi;
    BlockAdapter adapter(plugin, midi);
    adapter.setArrivalClock(&readScriptedNow);
    adapter.prepare(kRate);
    for (const uint8_t status : {uint8_t{0x90}, kStart, kClock, uint8_t{0xB0}, kStop, kSongPosition,
                                 kContinue, uint8_t{0x80}, uint8_t{0xFE}}) {
        MidiMessage m;
        m.status = status;
        midi.push(m, scriptedNow);
    }
    std::vector<float> out(512);
    adapter.render(out.data(), 256, 2);
    EXPECT_EQ(plugin.statuses, (std::vector<int>{0x90, 0xB0, 0x80, 0xFE}));
}

// A driver that hands over several messages at once (JACK MIDI, a period at
// a time) gives their spacing: the stamps keep it, but never run later than
// the moment they are read nor more than ArrivalStamp::kSpread before it.
TEST(ArrivalStamp, KeepsTheDriversSpacingWithinBounds) {
    struct Case {
        const char* what;
        int64_t now;
        double sinceLast;
        int64_t expected;
    };
    const int64_t ms = 1'000'000;
    const Case cases[] = {
        {"the first message: when it is read", 1000 * ms, 0.0, 1000 * ms},
        {"a bunch read at once keeps its spacing", 1010 * ms, 0.003, 1003 * ms},
        {"... and the next of it", 1010 * ms, 0.004, 1007 * ms},
        {"a driver timer running fast is held to now", 1011 * ms, 0.010, 1011 * ms},
        {"one running slow by more than the spread", 1100 * ms, 0.001,
         1100 * ms - ArrivalStamp::kSpread},
        {"no spacing known: when it is read", 1200 * ms, 0.0, 1200 * ms},
        {"a spacing of a second or more is a pause: when it is read", 2500 * ms, 1.3, 2500 * ms},
    };
    ArrivalStamp stamp;
    for (const Case& c : cases)
        EXPECT_EQ(stamp.stamp(c.now, c.sinceLast), c.expected) << c.what;
}
