#include <gtest/gtest.h>

#include <chrono>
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
    // A pointer event as the page sends it, in CSS pixels at scale 1.
    void send(ViewEvent::Kind kind, double x, double y,
              ViewEvent::Button button = ViewEvent::Button::Left, double wheel = 0) {
        ViewEvent e;
        e.kind = kind;
        e.button = button;
        e.x = x;
        e.y = y;
        e.wheel = wheel;
        view().handle(e);
    }
    void click(ViewEvent::Kind kind, double x, double y) {
        send(kind, x, y);
        send(ViewEvent::Kind::Release, x, y);
    }
    std::vector<IRect> drawn() {
        std::vector<IRect> r = view().copied();
        view().clearDrawn();
        return r;
    }
};

using Kind = ViewEvent::Kind;
constexpr double kKeyDx = 596, kKeyDy = 198;   // pattern key D
constexpr double kTempoX = 122, kTempoY = 217; // the Tempo knob's centre

TEST_F(PageEditor, AContextMenuIsShownFirstAndAnsweredBySecondPress) {
    send(Kind::Press, kKeyDx, kKeyDy, ViewEvent::Button::Right);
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
    send(Kind::Wheel, kTempoX, kTempoY, ViewEvent::Button::Left, 1.0);
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().index, param::kTempo);
    EXPECT_EQ(edits.back().value, 123.0);
    click(Kind::Press, kTempoX, kTempoY);
    click(Kind::DoublePress, kTempoX, kTempoY); // a double click resets the knob
    EXPECT_EQ(edits.back().value, 120.0);
    // A third press is a plain press again: it does not reset (nor edit) anything.
    const std::size_t before = edits.size();
    click(Kind::Press, kTempoX, kTempoY);
    EXPECT_EQ(edits.size(), before);
}

TEST_F(PageEditor, APressAndItsReleaseAreOneGesture) {
    send(Kind::Press, 150, 361 + 5 * 23 + 11); // a grid cell
    EXPECT_TRUE(view().captured());            // the page captures the pointer
    send(Kind::Release, 150, 361 + 5 * 23 + 11);
    EXPECT_FALSE(view().captured());
    EXPECT_EQ(gestures, (std::vector<bool>{true, false}));
    EXPECT_FALSE(edits.empty());
}

TEST_F(PageEditor, ALostCaptureEndsTheDragWhereThePointerWasLastSeen) {
    send(Kind::Press, kTempoX, kTempoY);
    send(Kind::Move, kTempoX, kTempoY - 40); // dragged up: the tempo rises
    ASSERT_FALSE(edits.empty());
    const double dragged = edits.back().value;
    EXPECT_GT(dragged, 120.0);
    send(Kind::Leave, 0, 0); // the drag goes on outside the canvas
    send(Kind::CaptureLost, 0, 0);
    EXPECT_EQ(gestures, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view().captured());
    EXPECT_EQ(edits.back().value, dragged);
    send(Kind::Move, kTempoX, kTempoY - 80); // no press holds the knob any more
    EXPECT_EQ(edits.back().value, dragged);
}

TEST_F(PageEditor, SpaceTogglesStopAndEnterTapsTheTempoAsInTheStandalone) {
    auto lastValue = [this](int index) {
        for (auto e = edits.rbegin(); e != edits.rend(); ++e)
            if (e->index == index) return e->value;
        return -1.0;
    };
    // The instrument reports Internal Sync lit, as it does when the page opens.
    editor->takeValue(param::kInternalSync, 1.0);
    editor->toggleStop();
    EXPECT_EQ(lastValue(param::kInternalSync), 0.0);
    EXPECT_EQ(lastValue(param::kStop), 1.0);
    EXPECT_EQ(editor->parameters().param(param::kStop)->value(), 1.0); // the button shows it
    editor->toggleStop(); // back to the mode it stopped
    EXPECT_EQ(lastValue(param::kStop), 0.0);
    EXPECT_EQ(lastValue(param::kInternalSync), 1.0);

    edits.clear();
    gestures.clear();
    const auto t0 = TapTempo::Clock::time_point{} + std::chrono::seconds(100);
    editor->tapTempo(t0);
    EXPECT_TRUE(edits.empty()); // one tap has no tempo yet
    editor->tapTempo(t0 + std::chrono::milliseconds(400));
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].index, param::kTempo);
    EXPECT_EQ(edits[0].value, 150.0);
    EXPECT_EQ(gestures, (std::vector<bool>{true, false})); // one undoable step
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
    const std::vector<IRect> first = drawn();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].width(), 1130);
    EXPECT_EQ(first[0].height(), 840);
    view().idle(now);
    EXPECT_TRUE(drawn().empty());
    editor->takeValue(param::kCutOff, 900.0); // the instrument's value
    view().idle(now);
    // Each copied region is shown again, widened by the pixel smoothing reaches.
    const std::vector<IRect> shown = view().shown();
    const std::vector<IRect> changed = drawn();
    ASSERT_FALSE(changed.empty());
    EXPECT_LT(changed[0].width(), 1130);
    ASSERT_EQ(shown.size(), changed.size());
    EXPECT_EQ(shown[0].left, changed[0].left - 1);
    EXPECT_EQ(shown[0].bottom, changed[0].bottom + 1);
    EXPECT_TRUE(edits.empty()); // a value shown is not sent back
}

} // namespace
