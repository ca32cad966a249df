// What the instrument reports comes back to it as nothing: any sequence of
// step, grid and pattern records shown in the editor produces no edit and no
// command, whether the editor sits on the instrument itself or on the stand-in
// of an editor in another process (the LV2 user interface).

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "CorvaneEditorFixture.h"
#include "CorvaneLayout.h"
#include "EditorTags.h"
#include "ParameterIds.h"
#include "ParameterTable.h"
#include "RemotePlugAPP.h"

namespace {

struct Record {
    int tag;
    std::vector<uint8_t> bytes;
};

// Step records (in and out of range), pattern records (in and out of range),
// grids of random cells, and records cut short.
std::vector<Record> randomRecords(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<Record> records;
    for (int i = 0; i < count; ++i) {
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0 || kind == 1) {
            const int tag = kind == 0 ? tag::kStepRecord : tag::kPatternRecord;
            const auto value = static_cast<int32_t>(random() % 40) - 8;
            const ValueRecord r = makeValueRecord(tag, value);
            records.push_back({tag, {r.begin(), r.end()}});
        } else if (kind == 2) {
            GridCells cells{};
            for (auto& c : cells)
                c = random() % 3 == 0;
            const GridRecord r = makeGridRecord(tag::kGridRecord, cells);
            records.push_back({tag::kGridRecord, {r.begin(), r.end()}});
        } else {
            const int tags[] = {tag::kStepRecord, tag::kPatternRecord, tag::kGridRecord};
            const ValueRecord r = makeValueRecord(tags[random() % 3], 5);
            records.push_back({tags[random() % 3], {r.begin(), r.begin() + random() % 16}});
        }
    }
    return records;
}

void deliver(IGraphics& editor, const std::vector<Record>& records) {
    for (const Record& r : records)
        editor.deliverControlMessage(r.tag, 0, static_cast<int>(r.bytes.size()), r.bytes.data());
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
