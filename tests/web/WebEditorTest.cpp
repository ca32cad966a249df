#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorCommands.h"
#include "ParameterIds.h"
#include "WebEditor.h"

namespace {

// The page's editor on the committed resources, with what it sends recorded.
struct PageEditor : ::testing::Test {
    struct Edit {
        int index;
        double value;
    };
    struct Command {
        int tag;
        std::vector<uint8_t> bytes;
    };
    std::vector<Edit> edits;
    std::vector<Command> commands;
    std::vector<bool> gestures;
    std::vector<MidiMessage> midi;
    std::unique_ptr<WebEditor> editor;

    void SetUp() override {
        WebEditor::Sinks sinks;
        sinks.edit = [this](int i, double v) { edits.push_back({i, v}); };
        sinks.command = [this](int tag, int size, const void* data) {
            const auto* b = static_cast<const uint8_t*>(data);
            commands.push_back({tag, std::vector<uint8_t>(b, b + size)});
            return true;
        };
        sinks.gesture = [this](bool begins) { gestures.push_back(begins); };
        sinks.midi = [this](const MidiMessage& m) { midi.push_back(m); };
        editor = std::make_unique<WebEditor>(CORVANE_RESOURCE_DIR, std::move(sinks));
        ASSERT_TRUE(editor->ok()) << editor->error();
    }
    WebEditorView& view() { return editor->view(); }
};

constexpr double kKeyDx = 596, kKeyDy = 198;   // pattern key D
constexpr double kTempoX = 122, kTempoY = 217; // the Tempo knob's centre
constexpr WebEditorView::Keys kNoKeys{};

TEST_F(PageEditor, AContextMenuIsShownFirstAndAnsweredBySecondPress) {
    view().pointerDown(kKeyDx, kKeyDy, 2, 1, kNoKeys);
    EXPECT_TRUE(commands.empty()); // the first round dismisses
    const auto menu = view().takeMenu();
    ASSERT_TRUE(menu.has_value());
    ASSERT_GE(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0], "Clear pattern");
    EXPECT_EQ(menu->items[1], "Randomize pattern");
    EXPECT_FALSE(view().takeMenu().has_value()); // taken once

    view().chooseMenuItem(1);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].tag, editor_command::kRandomizePattern);
    const auto command = editor_command::decode(static_cast<int>(commands[0].bytes.size()),
                                                commands[0].bytes.data());
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->pattern, 2); // key D of octave 2
    view().chooseMenuItem(1);       // no menu waits: nothing more
    EXPECT_EQ(commands.size(), 1u);
}

TEST_F(PageEditor, EverySecondPressOfARunIsADoubleClick) {
    view().wheel(kTempoX, kTempoY, 1.0, kNoKeys);
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().index, param::kTempo);
    EXPECT_EQ(edits.back().value, 123.0);
    view().pointerDown(kTempoX, kTempoY, 0, 1, kNoKeys);
    view().pointerUp(kTempoX, kTempoY, 0, kNoKeys);
    view().pointerDown(kTempoX, kTempoY, 0, 2, kNoKeys); // a double click resets the knob
    view().pointerUp(kTempoX, kTempoY, 0, kNoKeys);
    EXPECT_EQ(edits.back().value, 120.0);
    // A third press is a plain press again: it does not reset (nor edit) anything.
    const std::size_t before = edits.size();
    view().pointerDown(kTempoX, kTempoY, 0, 3, kNoKeys);
    view().pointerUp(kTempoX, kTempoY, 0, kNoKeys);
    EXPECT_EQ(edits.size(), before);
}

TEST_F(PageEditor, APressAndItsReleaseAreOneGesture) {
    view().pointerDown(150, 361 + 5 * 23 + 11, 0, 1, kNoKeys); // a grid cell
    view().pointerUp(150, 361 + 5 * 23 + 11, 0, kNoKeys);
    EXPECT_EQ(gestures, (std::vector<bool>{true, false}));
    EXPECT_FALSE(edits.empty());
}

TEST_F(PageEditor, TheComputerKeyboardPlaysTheStandalonesPiano) {
    EXPECT_TRUE(editor->computerKey('=', true, false)); // an octave up: C is 48
    EXPECT_TRUE(midi.empty());
    EXPECT_TRUE(editor->computerKey('X', true, true)); // D, accented
    EXPECT_TRUE(editor->computerKey('X', false, false));
    ASSERT_EQ(midi.size(), 2u);
    EXPECT_EQ(midi[0].status, 0x90);
    EXPECT_EQ(midi[0].data1, 50);
    EXPECT_EQ(midi[0].data2, 120);
    EXPECT_EQ(midi[1].status, 0x80);
    EXPECT_FALSE(editor->computerKey('P', true, false)); // not a piano key
}

TEST_F(PageEditor, TheFirstPictureIsWholeThenOnlyWhatChanged) {
    const auto now = IGraphics::Clock::now();
    const std::vector<IRect> first = view().present(now);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].width(), 1130);
    EXPECT_EQ(first[0].height(), 840);
    EXPECT_TRUE(view().present(now).empty());
    editor->takeValue(param::kCutOff, 900.0); // the instrument's value
    const std::vector<IRect> changed = view().present(now);
    ASSERT_FALSE(changed.empty());
    EXPECT_LT(changed[0].width(), 1130);
    EXPECT_TRUE(edits.empty()); // a value shown is not sent back
}

} // namespace
