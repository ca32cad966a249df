// The records for the pattern keys' marks, the level meter and MIDI learn,
// and MIDI learn in the instrument: pairing, moves, the state file.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "EditorCommands.h"
#include "EditorRecordQueue.h"
#include "MidiLearn.h"
#include "OutputPeak.h"
#include "ParameterIds.h"
#include "PatternContent.h"
#include "PluginRig.h"

namespace {

struct Delivery {
    int tag;
    int kind;
    std::vector<uint8_t> bytes;
    int32_t value() const { return readInt32LE(bytes.data() + 12); }
};

// Keeps only the records of one tag.
struct Recorder : EditorDelegate {
    explicit Recorder(int wanted) : wanted(wanted) {}
    void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) override {
        if (tag != wanted) return;
        const auto* b = static_cast<const uint8_t*>(bytes);
        got.push_back({tag, kind, std::vector<uint8_t>(b, b + byteCount)});
    }
    int wanted;
    std::vector<Delivery> got;
};

void command(Corvane& plugin, int tag, int pattern, int target = 0) {
    const auto bytes = editor_command::encode({pattern, target});
    ASSERT_TRUE(plugin.editorMessageCallback(tag, static_cast<int>(bytes.size()), bytes.data()));
}

bool learnCommand(Corvane& plugin, int tag, int value) {
    std::array<uint8_t, midi_learn_command::kSize> bytes{};
    writeInt32LE(bytes.data(), value);
    return plugin.editorMessageCallback(tag, static_cast<int>(bytes.size()), bytes.data());
}

// The value a knob of that parameter takes at that position (snapped to its step).
double atKnobPosition(int index, double normalized) {
    PluginRig knob;
    knob.plugin.setParameterNormalizedFromUser(index, normalized);
    return knob.plugin.param(index)->value();
}

constexpr int32_t bit(int p) {
    return int32_t{1} << p;
}

} // namespace

// Every way a pattern changes shows in the marks at the next idle call, and
// an idle call with nothing changed sends nothing.
TEST(PatternContentRecord, FollowsEveryKindOfPatternEdit) {
    PluginRig rig;
    Recorder editor(tag::kPatternContent);
    rig.plugin.attachEditor(&editor);
    std::vector<int32_t> shown;
    const auto idle = [&] {
        editor.got.clear();
        rig.plugin.idleCallback();
        EXPECT_LE(editor.got.size(), 1u);
        return editor.got.empty() ? -1 : editor.got.back().value();
    };
    EXPECT_EQ(idle(), -1) << "24 cleared patterns: nothing to mark, nothing sent";

    rig.set(param::cellParam(3 * 16 + 5), 1.0); // a grid cell of pattern 0
    EXPECT_EQ(idle(), bit(0));
    EXPECT_EQ(idle(), -1) << "unchanged: no record";

    command(rig.plugin, editor_command::kRandomizePattern, 17);
    EXPECT_EQ(idle(), bit(0) | bit(17));
    command(rig.plugin, editor_command::kCopyPattern, 17, 5); // copy and paste alike
    EXPECT_EQ(idle(), bit(0) | bit(5) | bit(17));
    command(rig.plugin, editor_command::kClearPattern, 0);
    EXPECT_EQ(idle(), bit(5) | bit(17));
    rig.set(param::kPatternRandomize, 1.0); // the button: the current pattern, 0
    EXPECT_EQ(idle(), bit(0) | bit(5) | bit(17));

    // A song loaded holds other patterns; an undo restores a pattern.
    Corvane other;
    other.parameterReset();
    other.sequencer().randomizePattern(23);
    std::string reason;
    ASSERT_TRUE(rig.plugin.loadState(other.saveState(), reason)) << reason;
    EXPECT_EQ(idle(), bit(23));
    rig.plugin.restorePattern(23, rig.plugin.patternValues(2));
    EXPECT_EQ(idle(), 0) << "pattern 23 cleared again: a record with no marks";

    // A new editor gets the marks at once, even when they did not change.
    rig.plugin.sequencer().randomizePattern(9);
    idle();
    rig.plugin.editorOpenCallback();
    EXPECT_EQ(idle(), bit(9));
}

TEST(PatternContentRecord, ClearedMeansSixteenPlainGatedSteps) {
    Pattern p;
    for (Step& s : p.steps)
        s.gate = true;
    EXPECT_TRUE(pattern_content::isCleared(p));
    struct Case {
        const char* what;
        void (*change)(Step&);
    };
    const Case cases[] = {{"key", [](Step& s) { s.key = 12; }},
                          {"octave", [](Step& s) { s.octave = -1; }},
                          {"accent", [](Step& s) { s.accent = true; }},
                          {"slide", [](Step& s) { s.slide = true; }},
                          {"rest", [](Step& s) { s.gate = false; }}};
    for (const Case& c : cases) {
        Pattern q;
        for (Step& s : q.steps)
            s.gate = true;
        c.change(q.steps[15]);
        EXPECT_FALSE(pattern_content::isCleared(q)) << c.what;
    }
}

// The meter's record carries the largest magnitude of the blocks since the
// last idle call; a silent instrument sends none.
TEST(OutputMeterRecord, CarriesThePeakSinceTheLastIdleCall) {
    PluginRig rig;
    Recorder editor(tag::kOutputMeter);
    rig.plugin.attachEditor(&editor);
    rig.set(param::kVolume, 0.0);
    double peak = 0.0;
    for (int b = 0; b < 40; ++b)
        for (const double s : rig.block())
            peak = std::max(peak, std::fabs(s));
    ASSERT_GT(peak, 0.01);
    rig.plugin.idleCallback();
    ASSERT_EQ(editor.got.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(peakOfRecord(16, editor.got[0].bytes.data())),
                    static_cast<float>(peak));
    editor.got.clear();
    rig.plugin.idleCallback();
    EXPECT_TRUE(editor.got.empty()) << "taken: nothing new without another block";

    rig.set(param::kStop, 1.0);
    for (int b = 0; b < 2000; ++b) // the note's release fades out
        rig.block();
    rig.plugin.idleCallback();
    editor.got.clear();
    for (int b = 0; b < 10; ++b)
        rig.block();
    rig.plugin.idleCallback();
    EXPECT_TRUE(editor.got.empty()) << "silence sends no record";
}

TEST(OutputPeak, RaisesToTheLargestMagnitudeAndStartsAnewWhenTaken) {
    OutputPeak peak;
    const double a[] = {0.1, -0.7, 0.3};
    const double b[] = {0.2, std::nan(""), -0.4};
    peak.add(a, 3);
    peak.add(b, 3);
    EXPECT_EQ(peak.take(), 0.7);
    EXPECT_EQ(peak.take(), 0.0);
    peak.add(b, 3);
    EXPECT_EQ(peak.take(), 0.4) << "a NaN is no peak";
    // Past full scale, and beyond what a float holds, the record stays finite.
    EXPECT_EQ(peakOfRecord(16, makePeakRecord(1, 1.5).data()), 1.5);
    EXPECT_EQ(peakOfRecord(16, makePeakRecord(1, 1e300).data()), 0.0);
    EXPECT_EQ(peakOfRecord(8, makePeakRecord(1, 0.5).data()), 0.0) << "too short";
}

// One thread raises, another takes: every peak raised is taken once, none
// lost and none made up.
TEST(OutputPeak, APeakRaisedWhileTakenIsTakenNextTime) {
    OutputPeak peak;
    constexpr int kBlocks = 200000;
    std::atomic<bool> done{false};
    double largestTaken = 0.0;
    std::thread taker([&] {
        while (!done.load()) {
            const double p = peak.take();
            largestTaken = std::max(largestTaken, p);
            EXPECT_LE(p, 1.0);
        }
    });
    for (int i = 0; i < kBlocks; ++i) {
        const double s = (i + 1) / static_cast<double>(kBlocks);
        peak.add(&s, 1);
    }
    done = true;
    taker.join();
    largestTaken = std::max(largestTaken, peak.take());
    EXPECT_EQ(largestTaken, 1.0);
}

// "Learn MIDI CC" on Cut off, a controller moves: it is paired, and from then
// on moves Cut off, without an editor as a user edit of the instrument's own.
TEST(MidiLearn, TheNextControllerMovedIsLearntAndMovesTheKnob) {
    PluginRig rig;
    ASSERT_TRUE(learnCommand(rig.plugin, midi_learn_command::kLearn, param::kCutOff));
    EXPECT_EQ(rig.plugin.midiLearn().learning(), param::kCutOff);
    rig.midi(5, 0xB3, 74, 127); // any channel
    rig.block();
    rig.plugin.idleCallback();
    EXPECT_EQ(rig.plugin.midiLearn().parameterFor(74), param::kCutOff);
    EXPECT_EQ(rig.plugin.midiLearn().learning(), MidiLearn::kNone);
    EXPECT_EQ(rig.plugin.param(param::kCutOff)->normalized(), 1.0);
    rig.midi(0, 0xB0, 74, 0);
    rig.midi(9, 0xB0, 74, 64); // the newest value of a block wins
    rig.midi(9, 0xB0, 75, 10); // a controller nobody learnt does nothing
    rig.block();
    rig.plugin.idleCallback();
    EXPECT_EQ(rig.plugin.param(param::kCutOff)->value(),
              atKnobPosition(param::kCutOff, 64.0 / 127.0));
    EXPECT_EQ(rig.plugin.midiLearn().parameterFor(75), MidiLearn::kNone);

    // Another knob learns 74: the controller moves only that one now.
    ASSERT_TRUE(learnCommand(rig.plugin, midi_learn_command::kLearn, param::kTempo));
    rig.midi(0, 0xB0, 74, 0);
    rig.block();
    rig.plugin.idleCallback();
    EXPECT_EQ(rig.plugin.midiLearn().parameterFor(74), param::kTempo);
    EXPECT_EQ(rig.plugin.midiLearn().controllerFor(param::kCutOff), MidiLearn::kNone);
    EXPECT_EQ(rig.plugin.param(param::kTempo)->value(), 10.0);

    ASSERT_TRUE(learnCommand(rig.plugin, midi_learn_command::kForget, 74));
    rig.midi(0, 0xB0, 74, 127);
    rig.block();
    rig.plugin.idleCallback();
    EXPECT_EQ(rig.plugin.param(param::kTempo)->value(), 10.0) << "forgotten";
}

// All Sound Off and All Notes Off (and the other channel mode messages) keep
// their meaning: a knob waiting to learn is not given them.
TEST(MidiLearn, ChannelModeMessagesAreNeverLearnt) {
    PluginRig rig;
    ASSERT_TRUE(learnCommand(rig.plugin, midi_learn_command::kLearn, param::kDecay));
    for (const int cc : {120, 121, 123, 127}) {
        rig.midi(0, 0xB0, cc, 0);
        rig.block();
        rig.plugin.idleCallback();
        EXPECT_EQ(rig.plugin.midiLearn().learning(), param::kDecay) << cc;
        EXPECT_EQ(rig.plugin.midiLearn().parameterFor(cc), MidiLearn::kNone) << cc;
    }
    EXPECT_FALSE(rig.plugin.midiLearn().assign(123, param::kDecay));
    EXPECT_FALSE(learnCommand(rig.plugin, midi_learn_command::kForget, 123));
    // Only knobs learn: not a switch, a grid cell or Drive (no knob shows it).
    for (const int index : {param::kWaveform, param::kStop, param::cellParam(0), param::kDrive, -1})
        EXPECT_FALSE(learnCommand(rig.plugin, midi_learn_command::kLearn, index)) << index;
    EXPECT_FALSE(learnCommand(rig.plugin, midi_learn_command::kCancel, 0) &&
                 rig.plugin.midiLearn().learning() != MidiLearn::kNone);
    // A command of the wrong size is not understood.
    const uint8_t two[2] = {0, 0};
    EXPECT_FALSE(rig.plugin.editorMessageCallback(midi_learn_command::kLearn, 2, two));
}

// The instrument makes every learnt move itself, with an editor of this
// very instrument, one elsewhere (the LV2 plug-in's stand-in) or none; an
// editor is only shown the move.
TEST(MidiLearn, TheInstrumentMakesTheMoveAndTheEditorOnlyShowsIt) {
    enum class Editor { InProcess, Elsewhere, None };
    for (const Editor kind : {Editor::InProcess, Editor::Elsewhere, Editor::None}) {
        SCOPED_TRACE(static_cast<int>(kind));
        PluginRig rig;
        Recorder editor(tag::kMidiLearn);
        EditorRecordQueue queue;
        if (kind == Editor::InProcess) rig.plugin.attachEditor(&editor);
        if (kind == Editor::Elsewhere) rig.plugin.attachEditor(&queue);
        rig.plugin.midiLearn().assign(71, param::kResonance);
        rig.plugin.idleCallback();
        if (kind == Editor::InProcess) {
            ASSERT_EQ(editor.got.size(), 1u);
            EXPECT_EQ(editor.got[0].kind, midi_learn_record::kMapRecord);
            std::array<int, MidiLearn::kControllers> map{};
            int learning = 0;
            ASSERT_TRUE(midi_learn_record::readMap(static_cast<int>(editor.got[0].bytes.size()),
                                                   editor.got[0].bytes.data(), map, learning));
            EXPECT_EQ(map[71], param::kResonance);
            EXPECT_EQ(map[70], MidiLearn::kNone);
            EXPECT_EQ(learning, MidiLearn::kNone);
        }
        editor.got.clear();
        EditorRecordQueue::Record r;
        while (queue.take(r)) {
        }

        rig.midi(0, 0xB0, 71, 100);
        rig.block();
        rig.plugin.idleCallback();
        EXPECT_EQ(rig.plugin.param(param::kResonance)->value(),
                  atKnobPosition(param::kResonance, 100.0 / 127.0));
        std::vector<Delivery> shown = editor.got;
        while (queue.take(r))
            if (r.tag == tag::kMidiLearn)
                shown.push_back({r.tag, r.kind,
                                 std::vector<uint8_t>(r.bytes.begin(), r.bytes.begin() + r.size)});
        if (kind == Editor::None) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, midi_learn_record::kShowRecord);
        EXPECT_EQ(shown[0].value(), param::kResonance * 256 + 100);
    }
}

// A run of learnt moves is one gesture of the instrument's for that
// parameter: open from the first move, closed by the idle call once the
// controller has rested.
TEST(MidiLearn, ARunOfMovesIsOneGestureThatEndsAfterARest) {
    PluginRig rig;
    rig.plugin.midiLearn().assign(74, param::kCutOff);
    std::vector<bool> heard;
    rig.plugin.instrumentGestures().setListener([&](bool begins) { heard.push_back(begins); });
    for (const int value : {10, 20, 30}) {
        rig.midi(0, 0xB0, 74, value);
        rig.block();
        rig.plugin.idleCallback();
    }
    const uint32_t state = rig.plugin.instrumentGestures().state(param::kCutOff);
    EXPECT_EQ(state & InstrumentGestures::kOpen, InstrumentGestures::kOpen);
    EXPECT_EQ(state / InstrumentGestures::kOneChange, 3u);
    EXPECT_EQ(heard, std::vector<bool>{true});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rig.plugin.instrumentGestures().anyOpen() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rig.plugin.idleCallback();
    }
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.plugin.instrumentGestures().state(param::kCutOff) & InstrumentGestures::kOpen,
              0u);
    EXPECT_EQ(rig.plugin.instrumentGestures().state(param::kResonance), 0u);
}

// A plug-in's song keeps the pairings; a version 1 file (no pairings) still
// loads and has none; a damaged pairing refuses the file with a reason.
TEST(MidiLearn, ThePairingsAreSavedWithTheSong) {
    PluginRig source;
    source.plugin.midiLearn().assign(74, param::kCutOff);
    source.plugin.midiLearn().assign(1, param::kLoopSize);
    const std::string text = source.plugin.saveState();
    EXPECT_NE(text.find("\"version\": 2"), std::string::npos);
    EXPECT_NE(text.find("\"midi learn\""), std::string::npos);
    EXPECT_NE(text.find("\"74\": \"Cut off\""), std::string::npos)
        << text.substr(text.size() - 200);

    PluginRig target;
    target.plugin.midiLearn().assign(20, param::kDecay);
    std::string reason;
    ASSERT_TRUE(target.plugin.loadState(text, reason)) << reason;
    EXPECT_EQ(target.plugin.midiLearn().parameterFor(74), param::kCutOff);
    EXPECT_EQ(target.plugin.midiLearn().parameterFor(1), param::kLoopSize);
    EXPECT_EQ(target.plugin.midiLearn().parameterFor(20), MidiLearn::kNone) << "the song's replace";
    EXPECT_EQ(target.plugin.saveState(), text);

    // Version 1, as written before MIDI learn: the same song without pairings.
    std::string old = text;
    old.replace(old.find("\"version\": 2"), 12, "\"version\": 1");
    old.erase(old.find(",\n  \"midi learn\""));
    old += "\n}\n";
    ASSERT_TRUE(target.plugin.loadState(old, reason)) << reason;
    EXPECT_EQ(target.plugin.midiLearn().controllerFor(param::kCutOff), MidiLearn::kNone);

    struct Case {
        std::string from, to, reasonHas;
    };
    const Case bad[] = {{"\"74\": \"Cut off\"", "\"74\": \"Drive\"", "knob"},
                        {"\"74\": \"Cut off\"", "\"123\": \"Cut off\"", "0 to 119"},
                        {"\"74\": \"Cut off\"", "\"x\": \"Cut off\"", "controller number"},
                        {"\"74\": \"Cut off\"", "\"74\": 318", "knob"}};
    for (const Case& c : bad) {
        std::string s = text;
        s.replace(s.find(c.from), c.from.size(), c.to);
        PluginRig fresh;
        fresh.plugin.midiLearn().assign(20, param::kDecay);
        std::string why;
        EXPECT_FALSE(fresh.plugin.loadState(s, why)) << c.to;
        EXPECT_NE(why.find(c.reasonHas), std::string::npos) << why;
        EXPECT_EQ(fresh.plugin.midiLearn().parameterFor(20), param::kDecay) << "nothing changed";
    }
}

// The standalone keeps the pairings in its settings: its songs carry none,
// and opening a song leaves them as they are.
TEST(MidiLearn, WithoutPairingsInTheStateSongsNeitherCarryNorChangeThem) {
    PluginRig rig;
    rig.plugin.setMidiLearnInState(false);
    rig.plugin.midiLearn().assign(74, param::kCutOff);
    const std::string text = rig.plugin.saveState();
    EXPECT_EQ(text.find("midi learn"), std::string::npos);
    PluginRig plugin;
    plugin.plugin.midiLearn().assign(7, param::kVolume);
    std::string reason;
    ASSERT_TRUE(rig.plugin.loadState(plugin.plugin.saveState(), reason)) << reason;
    EXPECT_EQ(rig.plugin.midiLearn().parameterFor(74), param::kCutOff);
    EXPECT_EQ(rig.plugin.midiLearn().parameterFor(7), MidiLearn::kNone);
}

TEST(MidiLearn, TextRoundTripsAndSkipsWhatItCannotUse) {
    MidiLearn learn;
    learn.assign(74, param::kCutOff);
    learn.assign(0, param::kTempo);
    EXPECT_EQ(learn.text(), "0:326 74:318");
    MidiLearn back;
    EXPECT_TRUE(back.readText(learn.text()));
    EXPECT_EQ(back.text(), learn.text());
    EXPECT_FALSE(back.readText("74:318 x:1 123:319 5:320 9: 7:325"));
    EXPECT_EQ(back.text(), "7:325 74:318");
    EXPECT_TRUE(back.readText(""));
    EXPECT_EQ(back.text(), "");
}

// Controllers arrive on the audio thread while the editing thread pairs,
// forgets and applies them: every hand-over is a whole word (ThreadSanitizer
// checks it in the tsan build), and the knob ends where a controller put it.
TEST(MidiLearn, ControllersOnTheAudioThreadWhileTheEditingThreadPairsAndApplies) {
    PluginRig rig;
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<double> l(64), r(64);
        double* outs[2] = {l.data(), r.data()};
        for (int b = 0; b < 4000; ++b) {
            rig.plugin.midiCallback(MidiMessage{0, 0xB0, 74, static_cast<uint8_t>(b % 128)});
            rig.plugin.midiCallback(MidiMessage{9, 0xB0, 71, 127});
            rig.plugin.blockCallback(nullptr, outs, 64);
        }
        done = true;
    });
    int round = 0;
    while (!done.load()) {
        if (round % 3 == 0) rig.plugin.midiLearn().learn(param::kResonance);
        if (round % 7 == 0) rig.plugin.midiLearn().forget(71);
        rig.plugin.midiLearn().assign(74, param::kCutOff);
        rig.plugin.idleCallback();
        ++round;
    }
    audio.join();
    rig.plugin.idleCallback();
    const double cutoff = rig.plugin.param(param::kCutOff)->value();
    EXPECT_GE(cutoff, 314.0);
    EXPECT_LE(cutoff, 2394.0);
}
