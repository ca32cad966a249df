/*
 * Moves the pointer over controls and checks the text, target and box of the value readout, the
 * control attached last. The fixture finds knobs by parameter and feeds editor coordinates
 * straight to the mouse handlers, so no window is involved. The tests cover the text format, live
 * updates during wheel and drag, controls that get no readout, and where the box is placed.
 */
#include "CorvaneEditorFixture.h"
#include "IBKnobControl.h"
#include "IValueReadoutControl.h"
#include "ParameterIds.h"

namespace {

struct Readout : CorvaneEditor {
    // Relies on the readout being the last control; if another one were attached after it, the
    // cast would give null.
    IValueReadoutControl* readout() const {
        return dynamic_cast<IValueReadoutControl*>(editor->control(editor->controlCount() - 1));
    }
    // Returns the first control bound to the parameter, or null. Callers dereference the result
    // unchecked, so the parameter must have a control.
    IControl* knobOf(int param) const {
        for (int i = 0; i < editor->controlCount(); ++i)
            if (editor->control(i)->paramIdx() == param) return editor->control(i);
        return nullptr;
    }
    // Aims at the centre with no button held, so the move counts as hovering and not as a drag.
    void hover(const IControl& c) {
        const IRect r = c.rect();
        editor->onMouseMove(r.left + r.width() / 2.0, r.top + r.height() / 2.0, IMouseMod{});
    }
};

struct TextCase {
    int param;
    double value;
    const char* text;
};

TEST_F(Readout, PointingAtAKnobShowsItsNameValueAndUnit) {
    ASSERT_NE(readout(), nullptr);
    // The last case rounds -0.04 to one decimal and expects "0.0" without a minus sign.
    const TextCase cases[] = {
        {param::kTempo, 123, "Tempo 123 bpm"},     {param::kCutOff, 1300, "Cut off 1300 Hz"},
        {param::kVolume, -12, "Volume -12.0 dB"},  {param::kLoopSize, 4, "Loop size 4"},
        {param::kResonance, 50, "Resonance 50 %"}, {param::kEnvMode, 30, "Env mod 30 %"},
        {param::kDecay, 2000, "Decay 2000 ms"},    {param::kTuning, 440, "Tuning 440 Hz"},
        {param::kVolume, -0.04, "Volume 0.0 dB"},
    };
    for (const TextCase& c : cases) {
        // The value is set on the plug-in first and then pushed to its controls, so the knob is up
        // to date when the pointer reaches it.
        plugin.setParameterFromUser(c.param, c.value);
        editor->updateControlsForParameter(c.param);
        hover(*knobOf(c.param));
        EXPECT_EQ(readout()->text(), c.text);
        EXPECT_EQ(readout()->target(), knobOf(c.param));
    }
    EXPECT_TRUE(edits.empty()); // pointing edits nothing
}

TEST_F(Readout, TurningTheTempoKnobShowsEachValueItPasses) {
    IControl* tempo = knobOf(param::kTempo);
    const IRect r = tempo->rect();
    const double x = r.left + 80, y = r.top + 80;
    editor->onMouseWheel(x, y, IMouseMod{}, 1.0); // 0.01 of 10..300: 120 -> 123
    EXPECT_EQ(readout()->text(), "Tempo 123 bpm");
    // The press starts the drag from the 123 the wheel left, so 29 more gives 152.
    editor->onMouseDown(x, y, IMouseMod{true, false, false, false, false});
    // 175 x 4 pixels span 290 bpm: 70 pixels up add 29.
    editor->onMouseMove(x, y - 70, IMouseMod{true, false, false, false, false});
    EXPECT_EQ(param(param::kTempo), 152.0);
    EXPECT_EQ(readout()->text(), "Tempo 152 bpm");
    editor->onMouseUp(x, y - 70, IMouseMod{true, false, false, false, false});
}

TEST_F(Readout, SwitchesButtonsAndTheGridGetNoReadout) {
    for (int tag : {320, 305, 317, 319, 323, 289, 1, 288}) {
        hover(*withTag(tag));
        EXPECT_FALSE(readout()->visible()) << tag;
    }
    hover(*knobOf(param::kTempo));
    EXPECT_TRUE(readout()->visible());
    hover(*withTag(305)); // lingers a moment, not on the key
    // The box may still be visible here; it only must not overlap the key.
    EXPECT_FALSE(readout()->box().intersects(withTag(305)->rect()));
}

// Over every knob, wherever the pointer rests on it, the box lies inside the
// editor, off the knob and away from the pointer.
TEST_F(Readout, TheBoxNeverCoversTheKnobUnderThePointer) {
    // Samples each knob every 9 pixels at pixel centres, 20 x 20 points on a 175-pixel knob.
    // Skipping pixels keeps the run short while still covering all sides.
    for (int p : {param::kTuning, param::kCutOff, param::kResonance, param::kEnvMode, param::kDecay,
                  param::kAccent, param::kTempo, param::kVolume, param::kLoopSize}) {
        const IRect k = knobOf(p)->rect();
        for (int dy = 0; dy < k.height(); dy += 9)
            for (int dx = 0; dx < k.width(); dx += 9) {
                const double x = k.left + dx + 0.5, y = k.top + dy + 0.5;
                editor->onMouseMove(x, y, IMouseMod{});
                SCOPED_TRACE(std::to_string(p) + " at " + std::to_string(x) + "," +
                             std::to_string(y));
                // Fatal because the box says nothing useful while the readout is hidden.
                ASSERT_TRUE(readout()->visible());
                const IRect box = readout()->box();
                EXPECT_FALSE(box.intersects(k));
                EXPECT_FALSE(box.contains(x, y));
                // The intersection equals the box only when the box lies wholly inside the editor.
                EXPECT_EQ(box.intersection(editor->bounds()), box);
            }
    }
}

} // namespace
