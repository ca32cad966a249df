#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HostAlignment.h"
#include "PatternChain.h"
#include "PatternSequencer.h"

namespace {

struct Event {
    enum Kind { Start, Glide, End } kind;
    int frame;
    int key;
    bool accent;
};

// Records the clock's note operations; consecutive endNote calls collapse into one.
struct RecordingVoice : NoteTarget {
    void startNote(int key, bool accent) override {
        events.push_back({Event::Start, frame, key, accent});
    }
    void glideToNote(int key, bool accent) override {
        events.push_back({Event::Glide, frame, key, accent});
    }
    void endNote() override {
        if (events.empty() || events.back().kind != Event::End)
            events.push_back({Event::End, frame, 0, false});
    }
    std::vector<Event> notes() const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind != Event::End) out.push_back(e);
        return out;
    }
    int frame = 0;
    std::vector<Event> events;
};

// A running clock as handleNote leaves it when a sequencer mode starts.
struct ClockRig {
    ClockRig() {
        for (int p = 0; p < PatternSequencer::kPatterns; ++p)
            seq.clearPattern(p);
        seq.tempo = 120.0;
        seq.start();
    }
    void run(int frames, int baseNote = 36) {
        for (int i = 0; i < frames; ++i, ++voice.frame)
            seq.clockFrame(voice, baseNote);
    }
    PatternSequencer seq;
    RecordingVoice voice;
};

struct Clock : ::testing::Test, ClockRig {};

// Starting restarts the pattern from step 0 whatever the clock was doing;
// stopping leaves the position where it is.
TEST_F(Clock, StartRestartsFromStepZeroAndStopHolds) {
    seq.stepIndex = 7;
    seq.stepTimingError = 0.3;
    seq.slideNext = true;
    seq.gateCountdown = 12;
    seq.samplesToNextStep = 900;
    seq.sequencerRunning = false;
    seq.start();
    EXPECT_TRUE(seq.sequencerRunning);
    EXPECT_EQ(seq.samplesToNextStep, -1);
    EXPECT_EQ(seq.stepIndex, 0);
    EXPECT_EQ(seq.stepTimingError, 0.0);
    EXPECT_EQ(seq.gateCountdown, 2147483647);
    EXPECT_FALSE(seq.slideNext);
    run(1);
    EXPECT_EQ(seq.stepIndex, 1); // the first step played at once
    seq.stop();
    EXPECT_FALSE(seq.sequencerRunning);
    EXPECT_EQ(seq.stepIndex, 1);
    seq.setRate(0.0);
    EXPECT_EQ(seq.sequencerRate, 44100.0);
    seq.setRate(48000.0);
    EXPECT_EQ(seq.sequencerRate, 48000.0);
}

TEST_F(Clock, StepsAt120BpmAlternateAroundTheSixteenthAndGateIsHalfAStep) {
    // 44100 / 8 = 5512.5 frames; n alternates between 5513 and 5512, and the
    // countdown is tested before it is decremented, so steps are n + 1 apart.
    run(6 * 5514);
    const auto notes = voice.notes();
    ASSERT_GE(notes.size(), 6u);
    EXPECT_EQ(notes[0].frame, 0);
    std::vector<int> gaps;
    for (size_t i = 1; i < notes.size(); ++i)
        gaps.push_back(notes[i].frame - notes[i - 1].frame);
    // The first step rounds 5512.5 up to 5513, which puts the error at +0.5,
    // so it is corrected down to 5512; the next step is 5513 again.
    EXPECT_EQ(gaps[0], 5513);
    EXPECT_EQ(gaps[1], 5514);
    EXPECT_EQ(gaps[2], 5513);
    EXPECT_EQ(gaps[3], 5514);
    EXPECT_GE(seq.stepTimingError, -0.5);
    EXPECT_LT(seq.stepTimingError, 0.5);
    // The gate of the first note ends 2756.25 rounded half up = 2756 frames later.
    auto firstEnd = std::find_if(voice.events.begin(), voice.events.end(), [](const Event& e) {
        return e.kind == Event::End && e.frame > 0;
    });
    ASSERT_NE(firstEnd, voice.events.end());
    EXPECT_EQ(firstEnd->frame, 2756);
    EXPECT_EQ(notes[0].key, 36);
    EXPECT_EQ(notes[0].kind, Event::Start);
}

TEST_F(Clock, SlideIntoAGatedStepGlidesWithoutEndingTheNote) {
    seq.pattern(0).steps[0].slide = true;
    seq.pattern(0).steps[1].key = 7;
    run(5514 + 10);
    const auto notes = voice.notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].kind, Event::Glide);
    EXPECT_EQ(notes[1].key, 43);
    for (const Event& e : voice.events)
        EXPECT_FALSE(e.kind == Event::End && e.frame > 0 && e.frame < 5514);
}

TEST_F(Clock, SlideIntoARestGetsTheNormalGate) {
    seq.pattern(0).steps[0].slide = true;
    seq.pattern(0).steps[1].gate = false;
    run(3 * 5514);
    const auto notes = voice.notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[1].frame, 2 * 5514 - 1); // step 1 is a rest: step 2 plays next
    EXPECT_EQ(notes[1].kind, Event::Start);
    bool endedAfterHalfStep = false;
    for (const Event& e : voice.events)
        endedAfterHalfStep |= e.kind == Event::End && e.frame == 2756;
    EXPECT_TRUE(endedAfterHalfStep);
}

TEST_F(Clock, NotesAreClampedToTheMidiRange) {
    struct Case {
        int key, octave, base, expected;
    };
    for (const Case& c : {Case{0, -1, 36, 24}, Case{12, 1, 120, 127}, Case{0, -1, 5, 0}}) {
        ClockRig fresh;
        fresh.seq.pattern(0).steps[0].key = c.key;
        fresh.seq.pattern(0).steps[0].octave = c.octave;
        fresh.run(1, c.base);
        ASSERT_EQ(fresh.voice.notes().size(), 1u);
        EXPECT_EQ(fresh.voice.notes()[0].key, c.expected);
    }
}

TEST_F(Clock, AccentPassesThroughAndNoBaseNotePlaysNothing) {
    seq.pattern(0).steps[0].accent = true;
    run(1);
    EXPECT_TRUE(voice.notes().at(0).accent);
    ClockRig fresh;
    fresh.run(12000, -1); // steps at frames 0, 5513 and 11027
    EXPECT_TRUE(fresh.voice.notes().empty());
    EXPECT_EQ(fresh.seq.stepIndex, 3); // the steps still advance
}

TEST_F(Clock, StoppedClockEndsTheNoteEveryFrameAndHolds) {
    run(10);
    seq.sequencerRunning = false;
    const int step = seq.stepIndex;
    voice.events.clear();
    run(100);
    ASSERT_EQ(voice.events.size(), 1u);
    EXPECT_EQ(voice.events[0].kind, Event::End);
    EXPECT_EQ(seq.stepIndex, step);
}

TEST_F(Clock, TempoOfZeroHoldsTheCurrentStep) {
    seq.tempo = 0.0;
    run(20000);
    EXPECT_TRUE(voice.notes().empty());
    EXPECT_EQ(seq.stepIndex, 0);
    seq.tempo = 120.0;
    run(1);
    EXPECT_EQ(voice.notes().size(), 1u);
}

TEST(PatternChain, LoopSizeThreeCyclesOneTwoZero) {
    PatternSequencer seq;
    PatternChain chain;
    chain.loopSize = 3;
    std::vector<int> played;
    for (int pass = 0; pass < 5; ++pass) {
        seq.stepIndex = 0;
        chain.advance(seq);
        chain.advance(seq); // latched: one advance per pass
        played.push_back(seq.currentPattern);
        seq.stepIndex = 1;
        chain.advance(seq);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_TRUE(seq.gridDirty);
}

TEST(PatternChain, LoopSizeOneKeepsTheSelectedPattern) {
    PatternSequencer seq;
    PatternChain chain;
    seq.currentPattern = 9;
    seq.stepIndex = 0;
    chain.advance(seq);
    EXPECT_EQ(seq.currentPattern, 9);
}

TEST(HostAlignment, ResyncsToTheStepOfTheBarPosition) {
    PatternSequencer seq;
    HostAlignment host;
    host.hostResyncRequest = true;
    const double bar = 4 * 44100 * 60 / 120.0; // 88200 frames
    host.align(seq, 0, 0.75 * bar, 120.0, 44100.0);
    EXPECT_EQ(seq.stepIndex, 12);
    EXPECT_EQ(seq.samplesToNextStep, 0);
    EXPECT_FALSE(host.hostResyncRequest);

    // Steady playback expects the next block's position and does not resync.
    host.expectNext(0.75 * bar, 64);
    seq.stepIndex = 13;
    host.align(seq, 0, 0.75 * bar + 64, 120.0, 44100.0);
    EXPECT_EQ(seq.stepIndex, 13);
    // A jump of the host position does.
    host.expectNext(0.75 * bar + 64, 64);
    host.align(seq, 0, 0.25 * bar, 120.0, 44100.0);
    EXPECT_EQ(seq.stepIndex, 4);
}

TEST(HostAlignment, TempoOfZeroSkipsTheResyncAndKeepsTheRequest) {
    PatternSequencer seq;
    HostAlignment host;
    host.hostResyncRequest = true;
    seq.stepIndex = 5;
    host.align(seq, 0, 1000.0, 0.0, 44100.0);
    host.align(seq, 0, 1000.0, -10.0, 44100.0);
    EXPECT_EQ(seq.stepIndex, 5);
    EXPECT_TRUE(host.hostResyncRequest);
}

TEST(PatternSelection, KeysFortyEightToSeventyOneSelect) {
    PatternSequencer seq;
    seq.gridDirty = false;
    for (int key : {47, 72})
        seq.selectPatternFromNote(key);
    EXPECT_EQ(seq.currentPattern, 0);
    EXPECT_FALSE(seq.gridDirty);
    seq.selectPatternFromNote(48);
    EXPECT_TRUE(seq.gridDirty);
    seq.selectPatternFromNote(71);
    EXPECT_EQ(seq.currentPattern, 23);
    seq.selectPatternFromNote(60);
    EXPECT_EQ(seq.currentPattern, 12);
    EXPECT_EQ(seq.octaveBank, 0);
}

} // namespace
