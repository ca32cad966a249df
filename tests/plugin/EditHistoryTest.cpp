/*
 * Exercises undo and redo against a live plugin: the edits made between beginGesture and
 * endGesture become one step, and undo and redo must bring back exactly the patterns and settings
 * held before and after it. HistoryRig ties a plugin, its history and a recording editor together,
 * and edited() takes the snapshots that are compared. Selection and sync mode stay out of the
 * snapshot, because changing them alone makes no step. The replacement test compares whole saved
 * states instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditHistory.h"
#include "EditorCommands.h"
#include "ParameterIds.h"
#include "PluginRig.h"
#include "SenderRecord.h"

namespace {

// Keeps the pattern number of each record sent under the pattern tag. The size check comes first
// because the number is read from behind the header, and a shorter record would be read past its
// end.
struct RecordingEditor : EditorDelegate {
    void deliverControlMessage(int tag, int, int byteCount, const void* bytes) override {
        if (tag == Corvane::kPatternTag && byteCount >= int(sender::kValueRecordSize))
            patterns.push_back(
                readInt32LE(static_cast<const uint8_t*>(bytes) + sender::kHeaderSize));
    }
    std::vector<int32_t> patterns;
};

// What the history is about: every pattern and every stored setting, without
// the selection and the mode.
struct Edited {
    std::vector<CorvaneState::PatternValues> patterns;
    std::vector<double> settings;
    // Compares member by member, so a single differing step or setting makes two snapshots
    // unequal.
    bool operator==(const Edited&) const = default;
};

// Reads the plugin's current values and keeps no link to it, so a snapshot stays valid while later
// edits, undos and redos change the plugin. The settings run from kCutOff to kDrive by index, with
// the loop size added by its own index. A new stored setting outside that run has to be added
// here, or these tests will not notice when an undo misses it.
Edited edited(Corvane& plugin) {
    Edited e;
    for (int p = 0; p < PatternSequencer::kPatterns; ++p)
        e.patterns.push_back(plugin.patternValues(p));
    for (int i = param::kCutOff; i <= param::kDrive; ++i)
        e.settings.push_back(plugin.param(i)->value());
    e.settings.push_back(plugin.param(param::kLoopSize)->value());
    return e;
}

// Sends a pattern command as encoded bytes through the plugin's editor message entry, as a menu
// would. The target matters for a copy, where pattern is the source. A failed ASSERT here ends
// only this helper, and the calling test goes on.
void command(Corvane& plugin, int kind, int pattern, int target = 0) {
    const auto bytes = editor_command::encode({pattern, target});
    ASSERT_TRUE(plugin.editorMessageCallback(kind, static_cast<int>(bytes.size()), bytes.data()));
}

// The plugin sits in the base class, so it exists before the history that refers to it and
// outlives it. The patterns are filled straight in the sequencer, outside any gesture, so the
// history still starts empty.
struct HistoryRig : PluginRig {
    HistoryRig() {
        plugin.attachEditor(&editor);
        // A few patterns with notes in them, so that every edit changes something.
        for (int p : {0, 3, 14})
            plugin.sequencer().randomizePattern(p);
    }
    // Runs one edit the way an editor control would: the history is told before the first change
    // and after the last, and whatever changed in between is one step.
    void gesture(const std::function<void()>& edit) {
        history.beginGesture();
        edit();
        history.endGesture();
    }
    EditHistory history{plugin};
    RecordingEditor editor;
};

// The name is the label without its "Undo " or "Redo " prefix, which the test puts in front.
// Pattern names count twelve to an octave from C 2 as pattern 0, so 14 is D 3 and 20 is G# 3.
struct EditCase {
    const char* what;
    std::function<void(Corvane&)> edit;
    const char* name; // the step's name
    int patternShown; // the pattern an undo shows, -1: none
};

} // namespace

TEST(EditHistory, EachKindOfEditIsUndoneAndRedoneAndNamed) {
    const std::vector<EditCase> cases = {
        {"a grid cell (gate of step 5 on C 2)",
         [](Corvane& p) {
             const int cell = grid::kGateRow * grid::kColumns + 5;
             // The pattern is random, so the gate may be on or off; writing the opposite of what
             // it holds makes sure that the edit changes something.
             p.setParameterFromUser(param::cellParam(cell), p.patternValues(0)[5].gate ? 0.0 : 1.0);
         },
         "Edit pattern C 2", 0},
        {"the clear button", [](Corvane& p) { p.setParameterFromUser(param::kPatternClear, 1); },
         "Clear pattern C 2", 0},
        {"the randomise button",
         [](Corvane& p) { p.setParameterFromUser(param::kPatternRandomize, 1); },
         "Randomize pattern C 2", 0},
        {"clear from the menu, on a pattern not shown",
         [](Corvane& p) { command(p, editor_command::kClearPattern, 14); }, "Clear pattern D 3",
         14},
        {"randomise from the menu, not shown",
         [](Corvane& p) { command(p, editor_command::kRandomizePattern, 7); },
         "Randomize pattern G 2", 7},
        {"copy from the menu", [](Corvane& p) { command(p, editor_command::kCopyPattern, 3, 20); },
         "Copy pattern D# 2 to G# 3", 20},
        {"a knob", [](Corvane& p) { p.setParameterFromUser(param::kCutOff, 1700); }, "Cut off", -1},
        {"the waveform switch", [](Corvane& p) { p.setParameterFromUser(param::kWaveform, 1); },
         "Waveform", -1},
        {"tempo", [](Corvane& p) { p.setParameterFromUser(param::kTempo, 97); }, "Tempo", -1},
        {"loop size", [](Corvane& p) { p.setParameterFromUser(param::kLoopSize, 6); }, "Loop size",
         -1},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a rig of its own, so no step or selection is carried over from the case
        // before.
        HistoryRig rig;
        const Edited before = edited(rig.plugin);
        rig.gesture([&] { c.edit(rig.plugin); });
        const Edited after = edited(rig.plugin);
        // Without a real change the undo check below would pass whatever undo did.
        ASSERT_NE(before, after) << "the edit changed nothing";
        ASSERT_EQ(rig.history.undoLabel(), std::string("Undo ") + c.name);

        // Shown elsewhere when undone: the undo brings the pattern into view.
        if (c.patternShown >= 0) rig.set(param::kPatternButton0 + 11, 1); // B 2
        // Drops the records heard so far, so that only what arrives from here on can satisfy the
        // check on the pattern shown.
        rig.editor.patterns.clear();
        ASSERT_TRUE(rig.history.undo());
        EXPECT_EQ(edited(rig.plugin), before);
        EXPECT_EQ(rig.history.redoLabel(), std::string("Redo ") + c.name);
        if (c.patternShown >= 0) {
            EXPECT_EQ(rig.plugin.sequencer().currentPattern, c.patternShown);
            // The editor hears of the selection through a record that the idle call delivers, so
            // the list is read only after it.
            rig.plugin.idleCallback();
            ASSERT_FALSE(rig.editor.patterns.empty());
            EXPECT_EQ(rig.editor.patterns.back(), c.patternShown);
            // The grid cells show the restored pattern.
            const GridCells cells = rig.plugin.sequencer().patternToGrid();
            // Compares two separate copies of the pattern: the cell parameters, which the editor
            // and the host see, and the grid worked out from the sequencer's steps. An undo that
            // restored only the steps would leave the cells stale.
            for (int cell = 0; cell < grid::kCells; ++cell)
                EXPECT_EQ(rig.plugin.param(param::cellParam(cell))->value() == 1.0,
                          cells[static_cast<size_t>(cell)])
                    << "cell " << cell;
        }
        ASSERT_TRUE(rig.history.redo());
        EXPECT_EQ(edited(rig.plugin), after);
        EXPECT_FALSE(rig.history.canRedo());
    }
}

TEST(EditHistory, OneGestureIsOneStepHoweverManyEditsItMakes) {
    HistoryRig rig;
    const double start = rig.plugin.param(param::kCutOff)->value();
    rig.gesture([&] {
        for (double hz = 600; hz <= 2000; hz += 50) // a drag
            rig.set(param::kCutOff, hz);
    });
    rig.gesture([&] { // a key click lights one cell and darkens another
        rig.set(param::cellParam(2 * grid::kColumns + 4), 1);
        rig.set(param::cellParam(0 * grid::kColumns + 4), 0);
    });
    // The drag makes 29 edits, from 600 to 2000 in steps of 50, and the click makes two, yet there
    // are only two steps.
    EXPECT_EQ(rig.history.undoCount(), 2u);
    ASSERT_TRUE(rig.history.undo());
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.plugin.param(param::kCutOff)->value(), start);
    EXPECT_FALSE(rig.history.undo());
    // With nothing left to undo, the label is the bare word without a step name.
    EXPECT_EQ(rig.history.undoLabel(), "Undo");
}

// The instrument's own gesture (a learnt controller's run of moves) is a
// step; one that overlaps a drag in the editor makes one step with it, which
// ends when the later of the two does, so nothing either edits is left out.
TEST(EditHistory, TheInstrumentsGesturesAreStepsAndOneWithAnOverlappingDrag) {
    HistoryRig rig;
    InstrumentGestures& own = rig.plugin.instrumentGestures();
    // Times are passed in rather than waited for, so the rest period is tested without sleeping.
    const auto t0 = InstrumentGestures::Clock::now();
    const double cutoff = rig.plugin.param(param::kCutOff)->value();
    const double decay = rig.plugin.param(param::kDecay)->value();
    for (int k = 0; k < 5; ++k)
        own.move(param::kCutOff, t0, [&] { rig.set(param::kCutOff, 700.0 + 100 * k); });
    // Half the rest period after the last move the gesture must stay open; at the full period,
    // below, it closes and becomes a step.
    own.closeQuiet(t0 + InstrumentGestures::kRest / 2);
    EXPECT_TRUE(rig.history.inGesture()) << "the controller has not rested yet";
    own.closeQuiet(t0 + InstrumentGestures::kRest);
    EXPECT_EQ(rig.history.undoCount(), 1u);
    EXPECT_EQ(rig.history.undoLabel(), "Undo Cut off");

    // Controller first, then a drag that outlasts it; and the other way round.
    for (const bool dragOutlasts : {true, false}) {
        SCOPED_TRACE(dragOutlasts);
        const std::size_t steps = rig.history.undoCount();
        // Read anew in each pass, because the redo at the end of the first pass leaves its edits
        // in place.
        const double cutoffBefore = rig.plugin.param(param::kCutOff)->value();
        const auto t1 = InstrumentGestures::Clock::now();
        own.move(param::kCutOff, t1,
                 [&] { rig.set(param::kCutOff, dragOutlasts ? 1500.0 : 1600.0); });
        rig.history.beginGesture();
        rig.set(param::kDecay, dragOutlasts ? 900.0 : 1000.0);
        if (dragOutlasts) {
            // The second argument closes the gesture at once, although no time has passed since
            // the move at t1.
            own.closeQuiet(t1, true);
            rig.set(param::kDecay, 950.0); // the drag goes on
            rig.history.endGesture();
        } else {
            rig.history.endGesture();
            own.move(param::kCutOff, t1, [&] { rig.set(param::kCutOff, 1700.0); });
            own.closeQuiet(t1, true);
        }
        EXPECT_FALSE(rig.history.inGesture());
        ASSERT_EQ(rig.history.undoCount(), steps + 1);
        ASSERT_TRUE(rig.history.undo());
        EXPECT_EQ(rig.plugin.param(param::kCutOff)->value(), cutoffBefore);
        // The first pass starts from the original decay and ends on 950, which its redo leaves in
        // place. The second pass therefore has to return to 950, not to the original.
        EXPECT_EQ(rig.plugin.param(param::kDecay)->value(), dragOutlasts ? decay : 950.0);
        ASSERT_TRUE(rig.history.redo());
    }
    EXPECT_NE(rig.plugin.param(param::kCutOff)->value(), cutoff);
}

// A step needs a changed pattern or stored setting. Making a call is not enough, so an empty
// gesture, a selection, a mode change and a value set to itself all leave the history empty.
TEST(EditHistory, GesturesThatChangeNothingLeaveNoStep) {
    HistoryRig rig;
    rig.gesture([] {});
    rig.gesture([&] { rig.set(param::kPatternButton0 + 4, 1); }); // selecting E 2
    rig.gesture([&] { rig.set(param::kUpperBank, 1); });
    rig.gesture([&] { rig.set(param::kStop, 1); }); // a sync mode
    rig.gesture([&] { rig.set(param::kTempo, rig.plugin.param(param::kTempo)->value()); });
    rig.gesture([&] { // a pattern selected by a MIDI note while the sequencer runs
        rig.set(param::kInternalSync, 1);
        rig.midi(0, 0x90, 0x3E, 100);
        // The note takes effect when the block renders, so the block has to run inside the gesture
        // for the selection to fall within it.
        rig.block();
    });
    EXPECT_FALSE(rig.history.canUndo());
}

TEST(EditHistory, UndoLeavesSelectionAndModeAlone) {
    HistoryRig rig;
    rig.gesture([&] { rig.set(param::kResonance, 90); });
    rig.set(param::kUpperBank, 1);
    rig.set(param::kPatternButton0 + 2, 1); // D 3
    rig.set(param::kKeySync, 1);
    ASSERT_TRUE(rig.history.undo());
    // The bank adds 12 to button 2, giving pattern 14. Undoing a knob has no pattern to bring into
    // view, so the selection stays there, unlike the undo of a pattern edit.
    EXPECT_EQ(rig.plugin.sequencer().currentPattern, 14);
    EXPECT_EQ(rig.plugin.sequencer().syncMode, SyncMode::KeySync);
}

TEST(EditHistory, ANewEditEndsWhatCouldBeRedone) {
    HistoryRig rig;
    rig.gesture([&] { rig.set(param::kDecay, 1000); });
    rig.gesture([&] { rig.set(param::kAccent, 20); });
    ASSERT_TRUE(rig.history.undo());
    ASSERT_TRUE(rig.history.canRedo());
    // The accent step was undone and waits to be redone. This edit takes its place, leaving decay
    // and volume as the steps to undo.
    rig.gesture([&] { rig.set(param::kVolume, -20); });
    EXPECT_FALSE(rig.history.canRedo());
    EXPECT_FALSE(rig.history.redo());
    EXPECT_EQ(rig.history.undoLabel(), "Undo Volume");
}

TEST(EditHistory, UndoDuringAGestureClosesItAndTheRestIsAStepOfItsOwn) {
    HistoryRig rig;
    const double start = rig.plugin.param(param::kTempo)->value();
    rig.history.beginGesture();
    rig.set(param::kTempo, 150);
    // The gesture is still open, so undo first has to close it into a step, the change to 150, and
    // then take that step back.
    ASSERT_TRUE(rig.history.undo()); // the drag so far
    EXPECT_EQ(rig.plugin.param(param::kTempo)->value(), start);
    rig.set(param::kTempo, 160); // the drag goes on
    // Ends the gesture begun before the undo. The pair must still match up, and the change to 160
    // becomes a step although no new beginGesture was called.
    rig.history.endGesture();
    // The undone change to 150 is not counted, and the new step has ended its redo.
    EXPECT_EQ(rig.history.undoCount(), 1u);
    ASSERT_TRUE(rig.history.undo());
    EXPECT_EQ(rig.plugin.param(param::kTempo)->value(), start);
}

TEST(EditHistory, KeepsItsLimitDroppingTheOldestSteps) {
    ASSERT_GE(EditHistory::kDefaultLimit, 200u);
    HistoryRig rig;
    // Seven more than the history holds, so edits 1 to 7 must be dropped. The loop sizes go round
    // 1 to 24, so neighbouring edits always differ and each one makes a step.
    const int edits = static_cast<int>(EditHistory::kDefaultLimit) + 7;
    for (int k = 1; k <= edits; ++k)
        rig.gesture([&] { rig.set(param::kLoopSize, 1 + k % 24); });
    EXPECT_EQ(rig.history.undoCount(), EditHistory::kDefaultLimit);
    int undone = 0;
    while (rig.history.undo())
        ++undone;
    EXPECT_EQ(undone, static_cast<int>(EditHistory::kDefaultLimit));
    // The oldest step left is edit 8: undoing it returns to the value after edit 7.
    EXPECT_EQ(rig.plugin.param(param::kLoopSize)->value(), 1 + 7 % 24);

    // A second history on the same plugin, with its limit passed in: five steps go in and three
    // stay.
    EditHistory small(rig.plugin, 3);
    for (int k = 0; k < 5; ++k) {
        small.beginGesture();
        rig.set(param::kDrive, 5 + k);
        small.endGesture();
    }
    EXPECT_EQ(small.undoCount(), 3u);
}

TEST(EditHistory, AWholeStateReplacementStartsTheHistoryAndIsUndoableOnce) {
    HistoryRig rig;
    rig.gesture([&] { rig.set(param::kCutOff, 900); });
    rig.gesture([&] { rig.set(param::kPatternRandomize, 1); });
    // Leaves one step to undo and one to redo, so the checks below show that a replacement drops
    // both.
    ASSERT_TRUE(rig.history.undo());
    const std::string before = rig.plugin.saveState();

    PluginRig other;
    other.set(param::kTuning, 460);
    other.set(param::kHostSync, 1);
    other.plugin.sequencer().randomizePattern(9);
    const std::string opened = other.plugin.saveState();
    std::string reason;
    ASSERT_TRUE(rig.plugin.loadState(opened, reason)) << reason;
    // Recorded after the state has been loaded, with the full text from before and after, as the
    // step has to bring back either one whole.
    rig.history.recordReplacement("Open song.corvane", before, opened);
    EXPECT_EQ(rig.history.undoCount(), 1u);
    EXPECT_FALSE(rig.history.canRedo());
    EXPECT_EQ(rig.history.undoLabel(), "Undo Open song.corvane");

    ASSERT_TRUE(rig.history.undo());
    // The whole text must match, so this undo also brings back the sync mode, which an ordinary
    // step leaves alone.
    EXPECT_EQ(rig.plugin.saveState(), before);
    // The cutoff edit from before the replacement can no longer be reached.
    EXPECT_FALSE(rig.history.undo());
    ASSERT_TRUE(rig.history.redo());
    EXPECT_EQ(rig.plugin.saveState(), opened);
}
