/*
 * Drives the step clock frame by frame and checks which notes it plays and when, then checks
 * pattern chaining, alignment to the host's position and pattern selection by key. ClockRig::run
 * calls clockFrame once per frame, the sequencer answers through NoteTarget, and RecordingVoice
 * stamps those calls with its own frame count. The chain and host tests need no voice: they call
 * advance or follow and read the sequencer's public fields, which all these parts share.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HostAlignment.h"
#include "PatternChain.h"
#include "PatternSequencer.h"

namespace {

// One call made by the clock. An End has no key or accent, so 0 and false are stored there and
// mean nothing.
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
        // The frame kept is that of the first call in a run, which is when the note really ended.
        if (events.empty() || events.back().kind != Event::End)
            events.push_back({Event::End, frame, 0, false});
    }
    // Leaves out the ends, so an index into the result counts played notes.
    std::vector<Event> notes() const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind != Event::End) out.push_back(e);
        return out;
    }
    // Moved on by ClockRig::run and not reset between runs, so frames count from the start of the
    // rig.
    int frame = 0;
    std::vector<Event> events;
};

// A running clock as handleNote leaves it when a sequencer mode starts.
struct ClockRig {
    // A cleared pattern has key 0, gate on and a gate length of 0.5 throughout, so an untouched
    // step plays the base note for half a step.
    ClockRig() {
        for (int p = 0; p < PatternSequencer::kPatterns; ++p)
            seq.clearPattern(p);
        seq.tempo = 120.0;
        seq.start();
    }
    // The frame number goes up after clockFrame, so the first call is recorded as frame 0. A
    // baseNote of -1 means no key is held.
    void run(int frames, int baseNote = 36) {
        for (int i = 0; i < frames; ++i, ++voice.frame)
            seq.clockFrame(voice, baseNote);
    }
    PatternSequencer seq;
    RecordingVoice voice;
};

// ClockRig is a separate struct so that a test can also build a fresh rig beside the fixture's
// own.
struct Clock : ::testing::Test, ClockRig {};

// Starting restarts the pattern from step 0 whatever the clock was doing;
// stopping leaves the position where it is.
TEST_F(Clock, StartRestartsFromStepZeroAndStopHolds) {
    // These values all differ from what start sets, so a field it failed to reset would show.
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
    // A rate of 0 is refused and the earlier rate stays.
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
    // Two gaps add up to 11027, which is 2 * (5512.5 + 1), so the rounding error does not build up
    // from step to step.
    EXPECT_EQ(gaps[1], 5514);
    EXPECT_EQ(gaps[2], 5513);
    EXPECT_EQ(gaps[3], 5514);
    EXPECT_GE(seq.stepTimingError, -0.5);
    EXPECT_LT(seq.stepTimingError, 0.5);
    // The gate of the first note ends 2756.25 rounded half up = 2756 frames later.
    auto firstEnd = std::find_if(voice.events.begin(), voice.events.end(), [](const Event& e) {
        return e.kind == Event::End && e.frame > 0;
    });
    // The search passes over frame 0, since an end there could not come from the first note's
    // gate.
    ASSERT_NE(firstEnd, voice.events.end());
    EXPECT_EQ(firstEnd->frame, 2756);
    EXPECT_EQ(notes[0].key, 36);
    EXPECT_EQ(notes[0].kind, Event::Start);
}

TEST_F(Clock, SlideIntoAGatedStepGlidesWithoutEndingTheNote) {
    // The flag sits on the step being left, while the key belongs to the step being reached: 36 +
    // 7 = 43.
    seq.pattern(0).steps[0].slide = true;
    seq.pattern(0).steps[1].key = 7;
    run(5514 + 10);
    const auto notes = voice.notes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].kind, Event::Glide);
    EXPECT_EQ(notes[1].key, 43);
    // An end anywhere between the two notes would break the slide, so the whole first step is
    // searched.
    for (const Event& e : voice.events)
        EXPECT_FALSE(e.kind == Event::End && e.frame > 0 && e.frame < 5514);
}

TEST_F(Clock, SlideIntoARestGetsTheNormalGate) {
    seq.pattern(0).steps[0].slide = true;
    seq.pattern(0).steps[1].gate = false;
    run(3 * 5514);
    const auto notes = voice.notes();
    ASSERT_GE(notes.size(), 2u);
    // The gaps are 5513 and 5514, so step 2 falls on frame 11027.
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
    // In turn: 36 - 12 = 24 is in range, 120 + 12 + 12 = 144 is cut to 127, and 5 - 12 = -7 is
    // raised to 0.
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
    // stepIndex names the step to play next, so it is 3 after steps 0, 1 and 2.
    EXPECT_EQ(fresh.seq.stepIndex, 3); // the steps still advance
}

TEST_F(Clock, StoppedClockEndsTheNoteEveryFrameAndHolds) {
    run(10);
    seq.sequencerRunning = false;
    const int step = seq.stepIndex;
    voice.events.clear();
    run(100);
    // A hundred calls leave one record, because the recorder merges ends that follow each other.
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
    // The first step was held back and not lost: it plays on the first frame that has a usable
    // tempo.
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
        // A call at a step other than 0 releases the latch, so the next pass can advance again.
        seq.stepIndex = 1;
        chain.advance(seq);
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 0, 1, 2}));
    EXPECT_TRUE(seq.gridDirty);
}

TEST(PatternChain, LoopSizeOneKeepsTheSelectedPattern) {
    PatternSequencer seq;
    PatternChain chain;
    // With no loopSize set the chain leaves 9 alone and does not bring it back to pattern 0.
    seq.currentPattern = 9;
    seq.stepIndex = 0;
    chain.advance(seq);
    EXPECT_EQ(seq.currentPattern, 9);
}

// At 120 bpm and 44100 Hz a sixteenth is 5512.5 frames.
TEST(HostAlignment, SchedulesTheStepOfTheHostsNextSixteenthLine) {
    // What the host reports and what follow should leave behind: the frames until the step plays,
    // counted within the segment, and the step's index.
    struct Case {
        const char* what;
        double beat;
        double barStart;
        double barLength;
        int segment;
        int32_t countdown; // -1: holds
        int32_t step;
    };
    // A beat is 22050 frames. The step is the line's distance from the bar start in sixteenths,
    // modulo 16: (14.25 - 12) * 4 = 9, and 4.0 * 4 = 16 gives 0. At 2.99999 of a 3-beat bar the
    // next line is the following bar's first, 0.22 frames away. At 3.1 the next line is 3307.5
    // frames off, beyond the 64 of the segment.
    const Case cases[] = {
        {"on a line: at once", 3.0, 0.0, 4.0, 64, 0, 12},
        {"a hair past a line: at once", 3.0 + 1e-9, 0.0, 4.0, 64, 0, 12},
        {"half a frame past: at once", 3.0 + 0.5 / 22050.0, 0.0, 4.0, 64, 0, 12},
        {"ten frames before a line", 3.25 - 10.0 / 22050.0, 0.0, 4.0, 64, 10, 13},
        {"the line beyond the segment: hold", 3.1, 0.0, 4.0, 64, -1, 5},
        {"in a 3/4 bar from beat 12", 14.25, 12.0, 3.0, 64, 0, 9},
        {"the next 3/4 bar's first line", 2.99999, 0.0, 3.0, 64, 0, 0},
        {"a 5/4 bar's seventeenth line", 4.0, 0.0, 5.0, 64, 0, 0},
        {"the bar's place, not the song's", 17.0, 15.0, 4.0, 64, 0, 8},
        {"before the song's start", -0.25, -4.0, 4.0, 64, 0, 15},
    };
    for (const Case& c : cases) {
        PatternSequencer seq;
        HostAlignment host;
        // No scheduled case expects 5, so finding 5 afterwards means the step was left alone.
        seq.stepIndex = 5;
        host.follow(seq, {120.0, c.beat, c.barStart, c.barLength}, 44100.0, c.segment);
        // The exact count of a hold is left open; it has to exceed the segment so that no step
        // falls inside it.
        if (c.countdown < 0)
            EXPECT_GT(seq.samplesToNextStep, c.segment) << c.what;
        else
            EXPECT_EQ(seq.samplesToNextStep, c.countdown) << c.what;
        EXPECT_EQ(seq.stepIndex, c.step) << c.what;
    }
}

TEST(HostAlignment, ALineIsScheduledOnceUntilTheTransportStopsOrTheModeIsChosen) {
    PatternSequencer seq;
    HostAlignment host;
    host.follow(seq, {120.0, 3.0, 0.0, 4.0}, 44100.0, 64);
    EXPECT_EQ(seq.samplesToNextStep, 0);
    // The host jitters back a little: the played line is not played again.
    seq.stepIndex = 13;
    // The step back is about 0.002 frames, which lands on the line already scheduled.
    host.follow(seq, {120.0, 3.0 - 1e-7, 0.0, 4.0}, 44100.0, 64);
    EXPECT_GT(seq.samplesToNextStep, 64);
    EXPECT_EQ(seq.stepIndex, 13);
    host.forgetLastLine();
    host.follow(seq, {120.0, 3.0, 0.0, 4.0}, 44100.0, 64);
    EXPECT_EQ(seq.samplesToNextStep, 0);
    EXPECT_EQ(seq.stepIndex, 12);
    host.hostResyncRequest = true;
    host.follow(seq, {120.0, 3.0, 0.0, 4.0}, 44100.0, 64);
    EXPECT_EQ(seq.samplesToNextStep, 0);
    EXPECT_FALSE(host.hostResyncRequest);
}

TEST(PatternSelection, KeysFortyEightToSeventyOneSelect) {
    PatternSequencer seq;
    seq.gridDirty = false;
    // The keys just outside the range are ignored, not clamped to the nearest pattern, and do not
    // mark the grid for redrawing.
    for (int key : {47, 72})
        seq.selectPatternFromNote(key);
    EXPECT_EQ(seq.currentPattern, 0);
    EXPECT_FALSE(seq.gridDirty);
    seq.selectPatternFromNote(48);
    EXPECT_TRUE(seq.gridDirty);
    seq.selectPatternFromNote(71);
    EXPECT_EQ(seq.currentPattern, 23);
    // 60 - 48 = 12 lies in the upper bank, yet octaveBank stays at 0: selecting by note moves the
    // pattern alone.
    seq.selectPatternFromNote(60);
    EXPECT_EQ(seq.currentPattern, 12);
    EXPECT_EQ(seq.octaveBank, 0);
}

} // namespace
