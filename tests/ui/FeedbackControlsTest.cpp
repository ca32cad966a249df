// The editor's side of the pattern keys' marks, the level meter and MIDI
// learn, driven by the real instrument through its records.

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "CorvaneEditorFixture.h"
#include "EditHistory.h"
#include "EditorCommands.h"
#include "MidiLearnControl.h"
#include "OutputMeterControl.h"
#include "OutputPeak.h"
#include "PatternContentMarks.h"

namespace {

using namespace std::chrono_literals;
using Clock = IGraphics::Clock;

struct Feedback : CorvaneEditor {
    void SetUp() override {
        CorvaneEditor::SetUp();
        plugin.setSampleRate(44100.0);
        plugin.resetCallback();
        editor->draw(); // the first picture: nothing dirty from here on
    }
    void blocks(int n) {
        std::vector<double> l(64), r(64);
        double* outs[2] = {l.data(), r.data()};
        for (int b = 0; b < n; ++b)
            plugin.blockCallback(nullptr, outs, 64);
    }
    PatternContentMarks& marks() {
        return *dynamic_cast<PatternContentMarks*>(withTag(tag::kPatternContent));
    }
    OutputMeterControl& meter() {
        return *dynamic_cast<OutputMeterControl*>(withTag(tag::kOutputMeter));
    }
    IControl* knob(int param) const {
        for (int i = 0; i < editor->controlCount(); ++i)
            if (editor->control(i)->paramIdx() == param) return editor->control(i);
        return nullptr;
    }
    std::vector<std::string> knobMenu(int param, int item) {
        std::vector<std::string> shown;
        editor->setPopupMenuHandler([&](const IPopupMenu& m, double, double) {
            shown = m.items();
            return item;
        });
        const IRect r = knob(param)->rect();
        editor->onMouseDown(r.left + r.width() / 2.0, r.top + r.height() / 2.0,
                            IMouseMod{false, true, false, false, false});
        return shown;
    }
    void peak(double p) {
        const ValueRecord r = makePeakRecord(tag::kOutputMeter, p);
        editor->deliverControlMessage(tag::kOutputMeter, 0, static_cast<int>(r.size()), r.data());
    }
    // The regions to repaint, all inside `area`; empty when nothing changed.
    std::vector<IRect> repainted(const IRect& area) {
        const std::vector<IRect> drawn = editor->draw();
        for (const IRect& d : drawn)
            EXPECT_EQ(d.intersection(area), d) << d.left << "," << d.top;
        return drawn;
    }
};

} // namespace

// The marks show the bank on show, follow the octave buttons, and repaint
// only the dots that change.
TEST_F(Feedback, PatternKeysMarkThePatternsThatHoldNotesInTheBankOnShow) {
    const auto bytes = editor_command::encode({14, 0});
    ASSERT_TRUE(editor->sendMessageToPlugin(editor_command::kRandomizePattern,
                                            static_cast<int>(bytes.size()), bytes.data()));
    plugin.setParameterFromUser(param::cellParam(0), 1.0); // pattern 0, key 12 at step 1
    plugin.idleCallback();
    EXPECT_EQ(marks().patternsHoldingNotes(), (1 << 0) | (1 << 14));
    EXPECT_TRUE(marks().marked(0));
    for (int k = 1; k < 12; ++k)
        EXPECT_FALSE(marks().marked(k)) << k;
    repainted(marks().dotRect(0));

    click(tag::kUpperBank);
    editor->draw();
    editor->onIdle(Clock::now());
    EXPECT_FALSE(marks().marked(0));
    EXPECT_TRUE(marks().marked(2)) << "D 3 is pattern 14";
    const IRect both = marks().dotRect(0).united(marks().dotRect(2));
    EXPECT_EQ(repainted(both).size(), 2u);
    editor->onIdle(Clock::now());
    EXPECT_TRUE(repainted(marks().rect()).empty()) << "nothing changed, nothing repainted";

    // Dots sit inside their keys and take no clicks.
    for (int k = 0; k < 12; ++k) {
        const IRect key = withTag(tag::kFirstPatternKey + k)->rect();
        EXPECT_EQ(marks().dotRect(k).intersection(key), marks().dotRect(k)) << k;
    }
    EXPECT_EQ(editor->hitTest(marks().dotRect(2).left + 2, marks().dotRect(2).top + 2),
              withTag(tag::kFirstPatternKey + 2));
}

TEST_F(Feedback, MeterSegmentsForALevel) {
    struct Case {
        double db;
        int lit;
    };
    const Case cases[] = {{6.0, 24},  {0.0, 24},  {-1.9, 24}, {-2.1, 23},   {-12.0, 19},
                          {-47.9, 1}, {-48.0, 1}, {-48.1, 0}, {-1000.0, 0}, {std::nan(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OutputMeterControl::segmentsFor(c.db), c.lit) << c.db;
}

// A peak shows at once; the level falls 24 dB a second on the ticks; only
// the segments that change are repainted, and nothing while nothing changes.
TEST_F(Feedback, MeterFallsOnTheTicksAndRepaintsOnlyWhatChanged) {
    const Clock::time_point t0 = Clock::now();
    editor->onIdle(t0);
    peak(1.0);
    EXPECT_EQ(meter().litSegments(), 24);
    EXPECT_FALSE(meter().clipLit()) << "full scale is not past it";
    EXPECT_FALSE(repainted(meter().barRect()).empty());
    editor->onIdle(t0 + 500ms); // -12 dB
    EXPECT_EQ(meter().litSegments(), 19);
    // Only the five segments that went dark (each 16 pixels high).
    repainted(IRect{meter().barRect().left, meter().barRect().top, meter().barRect().right,
                    meter().barRect().top + 5 * 16});
    editor->onIdle(t0 + 700ms); // -16.8 dB
    EXPECT_EQ(meter().litSegments(), 16);
    editor->draw();
    editor->onIdle(t0 + 710ms); // -17.04 dB: still 16 segments
    EXPECT_TRUE(repainted(meter().rect()).empty());
    peak(0.01); // -40 dB, below what is shown: nothing changes
    EXPECT_EQ(meter().litSegments(), 16);
    editor->onIdle(t0 + 3s);
    EXPECT_EQ(meter().litSegments(), 0);
    editor->draw();
    editor->onIdle(t0 + 60s);
    EXPECT_TRUE(repainted(meter().rect()).empty()) << "a resting meter costs nothing";
}

TEST_F(Feedback, ClipLightHoldsTwoSecondsAfterTheOutputWentPastFullScale) {
    const Clock::time_point t0 = Clock::now();
    editor->onIdle(t0);
    peak(1.2);
    EXPECT_TRUE(meter().clipLit());
    repainted(meter().rect());
    editor->onIdle(t0 + 20ms); // the hold starts here
    editor->onIdle(t0 + 1900ms);
    EXPECT_TRUE(meter().clipLit());
    peak(0.5); // in range: the hold goes on from the last clip
    editor->onIdle(t0 + 2030ms);
    EXPECT_FALSE(meter().clipLit());
    bool lightRepainted = false;
    for (const IRect& d : editor->draw())
        lightRepainted |= d.intersects(meter().lightRect());
    EXPECT_TRUE(lightRepainted);
}

// The instrument's own output reaches the meter.
TEST_F(Feedback, TheInstrumentsOutputLightsTheMeter) {
    plugin.setParameterFromUser(param::kVolume, 0.0);
    blocks(100);
    plugin.idleCallback();
    EXPECT_GT(meter().litSegments(), 10);
}

// Right-click Cut off, "Learn MIDI CC", turn controller 74: the knob follows
// as if dragged (the instrument makes the moves, one gesture of its own that
// ends after a rest, a step of undo; the editor only shows them and edits
// nothing); the menu names the controller, and "Forget MIDI CC 74" drops it.
TEST_F(Feedback, LearnMidiCcFromTheKnobsMenuThenTheControllerMovesTheKnob) {
    EditHistory history(plugin); // listens to the instrument's gestures
    std::vector<bool> editorGestures;
    editor->setGestureListener([&](bool begins) { editorGestures.push_back(begins); });
    EXPECT_EQ(knobMenu(param::kCutOff, 0), std::vector<std::string>{"Learn MIDI CC"});
    editorGestures.clear();
    plugin.idleCallback();
    EXPECT_EQ(knobMenu(param::kCutOff, -1), std::vector<std::string>{"Cancel MIDI learn"});
    EXPECT_EQ(knobMenu(param::kTempo, -1), std::vector<std::string>{"Learn MIDI CC"});
    editorGestures.clear();
    edits.clear();

    const double before = plugin.param(param::kCutOff)->value();
    for (const int value : {100, 127}) {
        plugin.midiCallback(MidiMessage{0, 0xB0, 74, static_cast<uint8_t>(value)});
        blocks(1);
        plugin.idleCallback();
    }
    EXPECT_EQ(knob(param::kCutOff)->value(), 1.0);
    EXPECT_EQ(plugin.param(param::kCutOff)->normalized(), 1.0);
    EXPECT_TRUE(edits.empty()) << "the editor only shows the moves";
    EXPECT_TRUE(editorGestures.empty());
    EXPECT_TRUE(plugin.instrumentGestures().anyOpen()) << "one gesture, still open";
    EXPECT_TRUE(history.inGesture());
    const auto deadline = Clock::now() + 30s;
    while (plugin.instrumentGestures().anyOpen() && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        plugin.idleCallback();
    }
    EXPECT_FALSE(history.inGesture());
    EXPECT_EQ(history.undoCount(), 1u);
    EXPECT_EQ(history.undoLabel(), "Undo Cut off");
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(plugin.param(param::kCutOff)->value(), before);

    EXPECT_EQ(knobMenu(param::kCutOff, 1),
              (std::vector<std::string>{"Learn MIDI CC", "Forget MIDI CC 74"}));
    plugin.idleCallback();
    EXPECT_EQ(knobMenu(param::kCutOff, -1), std::vector<std::string>{"Learn MIDI CC"});
    const double forgotten = plugin.param(param::kCutOff)->value();
    plugin.midiCallback(MidiMessage{0, 0xB0, 74, 3});
    blocks(1);
    plugin.idleCallback();
    EXPECT_EQ(plugin.param(param::kCutOff)->value(), forgotten) << "forgotten";
}

// A move the instrument made is only shown: no edit comes back from the editor.
TEST_F(Feedback, AMoveTheInstrumentMadeIsOnlyShown) {
    const ValueRecord r = midi_learn_record::makeMove(tag::kMidiLearn, param::kDecay, 127);
    editor->deliverControlMessage(tag::kMidiLearn, midi_learn_record::kShowRecord,
                                  static_cast<int>(r.size()), r.data());
    EXPECT_EQ(knob(param::kDecay)->value(), 1.0);
    EXPECT_TRUE(edits.empty());
    EXPECT_FALSE(editor->inGesture());
}
