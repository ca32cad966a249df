// What the instrument reports comes back to it as nothing: any sequence of
// the records it sends (steps, grids, patterns, the pattern keys' content
// marks, the output meter, the MIDI learn pairings and a learnt controller's
// moves) shown in the editor produces no edit and no command, whether the editor sits on the
// instrument itself or on the stand-in of an editor in another process (the LV2 user interface).

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "CorvaneEditorFixture.h"
#include "CorvaneLayout.h"
#include "EditorTags.h"
#include "MidiLearn.h"
#include "OutputPeak.h"
#include "ParameterIds.h"
#include "ParameterTable.h"
#include "RemotePlugAPP.h"

namespace {

struct Record {
    int tag;
    int kind;
    std::vector<uint8_t> bytes;
};

// Step records (in and out of range), pattern records (in and out of range),
// grids of random cells, the pattern keys' content marks, output peaks
// (silent, loud, past full scale, not a number), MIDI learn pairings with a
// knob waiting or not, a learnt controller's moves (of knobs and of what no
// knob shows, of every record kind MIDI learn uses and some it does not), and
// records cut short.
std::vector<Record> randomRecords(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<Record> records;
    const auto add = [&](int tag, int kind, const auto& r) {
        records.push_back({tag, kind, {r.begin(), r.end()}});
    };
    for (int i = 0; i < count; ++i) {
        switch (random() % 8) {
        case 0:
        case 1: {
            const int tag = random() % 2 == 0 ? tag::kStepRecord : tag::kPatternRecord;
            add(tag, 0, makeValueRecord(tag, static_cast<int32_t>(random() % 40) - 8));
            break;
        }
        case 2: {
            GridCells cells{};
            for (auto& c : cells)
                c = random() % 3 == 0;
            add(tag::kGridRecord, 0, makeGridRecord(tag::kGridRecord, cells));
            break;
        }
        case 3:
            add(tag::kPatternContent, 0,
                makeValueRecord(tag::kPatternContent, static_cast<int32_t>(random())));
            break;
        case 4: {
            const double peaks[] = {0.0, 1.0e-6, 0.3, 1.0, 1.7, -0.5, std::nan("")};
            add(tag::kOutputMeter, 0, makePeakRecord(tag::kOutputMeter, peaks[random() % 7]));
            break;
        }
        case 5: {
            MidiLearn learn;
            for (int k = static_cast<int>(random() % 6); k > 0; --k)
                learn.assign(static_cast<int>(random() % 120),
                             param::kCutOff + static_cast<int>(random() % 12));
            if (random() % 2 == 0) learn.learn(param::kDecay);
            add(tag::kMidiLearn, midi_learn_record::kMapRecord,
                midi_learn_record::makeMap(tag::kMidiLearn, learn));
            break;
        }
        case 6: {
            const int index = random() % 2 == 0 ? param::kCutOff + static_cast<int>(random() % 16)
                                                : static_cast<int>(random() % param::kCount);
            const int kinds[] = {midi_learn_record::kShowRecord, midi_learn_record::kShowRecord, 1,
                                 3};
            add(tag::kMidiLearn, kinds[random() % 4],
                midi_learn_record::makeMove(tag::kMidiLearn, index,
                                            static_cast<int>(random() % 128)));
            break;
        }
        default: {
            const int tags[] = {tag::kStepRecord,     tag::kPatternRecord, tag::kGridRecord,
                                tag::kPatternContent, tag::kOutputMeter,   tag::kMidiLearn};
            const int tag = tags[random() % 6];
            const ValueRecord r = makeValueRecord(tag, 5);
            records.push_back(
                {tag, static_cast<int>(random() % 3), {r.begin(), r.begin() + random() % 16}});
        }
        }
    }
    return records;
}

void deliver(IGraphics& editor, const std::vector<Record>& records) {
    for (const Record& r : records)
        editor.deliverControlMessage(r.tag, r.kind, static_cast<int>(r.bytes.size()),
                                     r.bytes.data());
}

using RecordsShown = CorvaneEditor;

TEST_F(RecordsShown, InTheInstrumentsOwnEditorNothingComesBack) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        for (int p = 0; p < PatternSequencer::kPatterns; p += 5)
            seq().randomizePattern(p);
        selectFromInstrument(static_cast<int>(seed % 24));
        plugin.idleCallback();
        edits.clear();
        std::vector<Pattern> before;
        for (int p = 0; p < PatternSequencer::kPatterns; ++p)
            before.push_back(seq().pattern(p));
        const int current = seq().currentPattern, bank = seq().octaveBank;
        plugin.takeCommandNote();

        deliver(*editor, randomRecords(seed, 200));

        EXPECT_TRUE(edits.empty()) << "seed " << seed;
        EXPECT_EQ(plugin.takeCommandNote().kind, 0) << "seed " << seed;
        EXPECT_EQ(plugin.gridSender.pending(), 0) << "seed " << seed;
        EXPECT_EQ(plugin.patternSender.pending(), 0) << "seed " << seed;
        EXPECT_EQ(seq().currentPattern, current);
        EXPECT_EQ(seq().octaveBank, bank);
        for (int p = 0; p < PatternSequencer::kPatterns; ++p)
            EXPECT_TRUE(sameSteps(seq().pattern(p), before[size_t(p)])) << "pattern " << p;
    }
}

// The LV2 user interface's stand-in sends every edit and command it hears
// of to the instrument: here they are counted.
TEST(RecordsShownRemotely, TheStandInSendsNoEditAndNoCommand) {
    RemotePlugAPP remote(corvaneConfig(), [](IPlugAPP& p) { declareParameters(p); });
    int edits = 0, commands = 0;
    remote.setEditSink([&](int, double) { ++edits; });
    remote.setCommandSink([&](int, int, const void*) { return ++commands, true; });
    remote.setLayoutFunction([](IGraphics& g) { layoutCorvaneEditor(g); });
    auto editor = createEditor(remote, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));

    const std::vector<Record> records = randomRecords(7, 2000);
    deliver(*editor, records);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(commands, 0);

    // And what was shown is what the records said: the last step record
    // lights its lamp, the last pattern record its key and bank.
    const ValueRecord step = makeValueRecord(tag::kStepRecord, 6);
    const ValueRecord pattern = makeValueRecord(tag::kPatternRecord, 21);
    editor->deliverControlMessage(tag::kStepRecord, 0, int(step.size()), step.data());
    editor->deliverControlMessage(tag::kPatternRecord, 0, int(pattern.size()), pattern.data());
    EXPECT_EQ(editor->getControlWithTag(tag::kFirstLamp + 5)->value(), 1.0);
    EXPECT_EQ(remote.param(param::kLedButton0 + 5)->value(), 1.0);
    EXPECT_EQ(editor->getControlWithTag(tag::kFirstPatternKey + 9)->value(), 1.0);
    EXPECT_EQ(editor->getControlWithTag(tag::kUpperBank)->value(), 1.0);
    EXPECT_EQ(remote.param(param::kUpperBank)->value(), 1.0);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(commands, 0);
}

} // namespace
