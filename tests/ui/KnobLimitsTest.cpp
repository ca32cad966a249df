#include <gtest/gtest.h>

#include <limits>

#include "CorvaneEditorFixture.h"
#include "ParameterIds.h"

namespace {

// Knobs have no tag: the one bound to a parameter, found among the controls.
IControl* knobFor(IGraphics& editor, int param) {
    for (int i = 0; i < editor.controlCount(); ++i)
        if (editor.control(i)->paramIdx() == param) return editor.control(i);
    return nullptr;
}

// A wheel or drag far past the end of a knob, or a broken input device's NaN,
// reaches the parameter as the end of its range or not at all.
TEST_F(CorvaneEditor, KnobMovesBeyondTheEndsStopAtTheRangeAndNaNIsIgnored) {
    IControl* cutoff = knobFor(*editor, param::kCutOff);
    ASSERT_NE(cutoff, nullptr);
    const IRect r = cutoff->rect();
    const double x = r.left + r.width() / 2.0, y = r.top + r.height() / 2.0;
    const IMouseMod none{};

    editor->onMouseWheel(x, y, none, 1e300);
    EXPECT_EQ(param(param::kCutOff), 2394.0);
    editor->onMouseWheel(x, y, none, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(param(param::kCutOff), 314.0);
    editor->onMouseWheel(x, y, none, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(param(param::kCutOff), 314.0);
    EXPECT_EQ(cutoff->value(), 0.0);

    const IMouseMod left{true, false, false, false, false};
    editor->onMouseDown(x, y, left);
    editor->onMouseMove(x, y - 1e9, left); // dragged far up
    editor->onMouseUp(x, y - 1e9, left);
    EXPECT_EQ(param(param::kCutOff), 2394.0);
    EXPECT_EQ(cutoff->value(), 1.0);
    double outLeft = 0.0, outRight = 0.0;
    double* outputs[2] = {&outLeft, &outRight};
    plugin.blockCallback(nullptr, outputs, 0); // settings reach the voice at block start
    EXPECT_EQ(plugin.voice().baseCutoff(), 2394.0);
}

} // namespace
