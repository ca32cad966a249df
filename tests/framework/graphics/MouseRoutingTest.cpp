/*
 * Feeds mouse events straight into IGraphics and checks which control receives them and what
 * value, parameter edit, menu choice or scale comes out. A left press chooses its target by hit
 * test, and the moves and the release that follow go to that same target. The built-in knob and
 * switch then notify, which puts the edit into the plug-in's change log. Call order matters: the
 * release ends the gesture a press began, while a wheel gesture ends through onIdle or at the next
 * press. Positions are in editor coordinates and so depend on the current scale.
 */
#include <gtest/gtest.h>

#include "IBKnobControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "TestEditor.h"

using namespace testing_editor;

namespace {

// The flags are left, right, shift and ctrl in that order; the fifth stays false in these tests.
// kShift and kCtrl also hold the left button because they are used for drags.
const IMouseMod kLeft{true, false, false, false, false};
const IMouseMod kRight{false, true, false, false, false};
const IMouseMod kShift{true, false, true, false, false};
const IMouseMod kCtrl{true, false, false, true, false};

// Counts what the editor routes to it and offers a menu of `items` entries.
class Recorder : public IBitmapControl {
public:
    // With the default of 0 the menu stays empty, which the editor treats as no menu at all.
    Recorder(int x, int y, const IBitmap& b, int param, int items = 0)
        : IBitmapControl(x, y, b, param), items_(items) {}
    void onMouseDown(double, double, const IMouseMod&) override { ++downs; }
    void onMouseUp(double, double, const IMouseMod&) override { ++ups; }
    void onMouseDrag(double, double, double dX, double dY, const IMouseMod&) override {
        // Adds up the steps, so a test can compare the whole distance however many moves it took.
        dragX += dX;
        dragY += dY;
    }
    void createContextMenu(IPopupMenu& menu) override {
        for (int i = 0; i < items_; ++i)
            menu.addItem("item " + std::to_string(i));
    }
    void onContextMenuSelection(int index) override { selections.push_back(index); }
    int downs = 0, ups = 0;
    double dragX = 0, dragY = 0;
    std::vector<int> selections;

private:
    int items_;
};

// The plug-in comes before the editor, which keeps its address and must be destroyed first.
struct Routing : ::testing::Test {
    ProbePlugin plugin;
    IGraphics g{&plugin, 400, 300};
    IBitmap cell = solidFrames(20, 10, 2, true);
    IBitmap strip = solidFrames(50, 100, 101, false); // knob: frame height 100
};

TEST_F(Routing, TheLastAttachedControlWinsInAnOverlap) {
    auto* lower = g.attach(std::make_unique<Recorder>(0, 0, cell, 0));
    auto* upper = g.attach(std::make_unique<Recorder>(17, 0, cell, 1)); // overlaps x 17..19
    // Lower covers x 0 to 19 and upper 17 to 36, so both contain x 18 and the attach order
    // decides.
    EXPECT_EQ(g.hitTest(18, 5), upper);
    EXPECT_EQ(g.hitTest(16, 5), lower);
    EXPECT_EQ(g.hitTest(19.5, 5), upper);
    EXPECT_EQ(g.hitTest(20, 5), upper);   // lower ends before x 20
    EXPECT_EQ(g.hitTest(37, 5), nullptr); // half-open: x 37 is outside
    // A disabled or mouse-blind control lets the click through.
    upper->setDisabled(true);
    EXPECT_EQ(g.hitTest(18, 5), lower);
    upper->setDisabled(false);
    upper->setIgnoreMouse(true);
    EXPECT_EQ(g.hitTest(18, 5), lower);
}

TEST_F(Routing, TheCornerResizerIsHitBeforeControlsAttachedAfterIt) {
    g.attachCornerResizer(20);
    // Covers the whole editor and is attached last, so by the usual rule it would hide the
    // resizer. The resizer has to be tested ahead of all controls.
    auto* background =
        g.attach(std::make_unique<Recorder>(0, 0, solidFrames(400, 300, 1, false), -1));
    // The 20 x 20 square starts at (380, 280); one pixel is taken off each side.
    EXPECT_EQ(g.cornerResizer()->rect(), (IRect{381, 281, 399, 299}));
    EXPECT_EQ(g.hitTest(390, 290), g.cornerResizer());
    EXPECT_EQ(g.hitTest(380, 290), background);
    EXPECT_EQ(g.hitTest(399, 299), background); // outer pixel of the 20 x 20 square
}

TEST_F(Routing, PressDragAndReleaseGoToThePressedControlEvenOutsideIt) {
    auto* r = g.attach(std::make_unique<Recorder>(0, 0, cell, 0));
    g.onMouseDown(5, 5, kLeft);
    // Each drag reports the distance from the previous position: first (0, 20), then (100, 20),
    // which adds up to (100, 40).
    g.onMouseMove(5, 25, kLeft);
    // This position is far outside the 20 x 10 control. The press captured the mouse, so no new
    // hit test is made.
    g.onMouseMove(105, 45, kLeft);
    g.onMouseUp(105, 45, kLeft);
    EXPECT_EQ(r->downs, 1);
    EXPECT_EQ(r->ups, 1);
    EXPECT_DOUBLE_EQ(r->dragX, 100.0);
    EXPECT_DOUBLE_EQ(r->dragY, 40.0);
    // Moves without a press drag nothing; a release without a press reaches nobody.
    g.onMouseMove(5, 5, IMouseMod{});
    g.onMouseUp(5, 5, kLeft);
    EXPECT_EQ(r->ups, 1);
    EXPECT_DOUBLE_EQ(r->dragY, 40.0);
}

TEST_F(Routing, SwitchPressAdvancesByOneStepAndWrapsPastOne) {
    auto* two = g.attach(std::make_unique<IBSwitchControl>(0, 0, cell, 0));
    g.onMouseDown(1, 1, kLeft);
    g.onMouseUp(1, 1, kLeft);
    EXPECT_EQ(two->value(), 1.0);
    g.onMouseDown(1, 1, kLeft);
    // Checked before any release: the switch changes and notifies on the press itself.
    EXPECT_EQ(two->value(), 0.0);
    EXPECT_EQ(plugin.changes, (std::vector<ProbePlugin::Change>{{0, 1.0}, {0, 0.0}}));

    // The step is 1 / (frames - 1), so three frames give 0.5. Four presses are enough to pass the
    // wrap and see the cycle start again.
    auto* three =
        g.attach(std::make_unique<IBSwitchControl>(0, 50, solidFrames(20, 10, 3, false), -1));
    std::vector<double> seen;
    for (int i = 0; i < 4; ++i) {
        g.onMouseDown(1, 51, kLeft);
        g.onMouseUp(1, 51, kLeft);
        seen.push_back(three->value());
    }
    EXPECT_EQ(seen, (std::vector<double>{0.5, 1.0, 0.0, 0.5}));
}

TEST_F(Routing, DoubleClickOnASwitchIsOneMorePress) {
    auto* s = g.attach(std::make_unique<IBSwitchControl>(0, 0, cell, 0));
    // The window system reports press, release, double click, release.
    g.onMouseDown(1, 1, kLeft);
    g.onMouseUp(1, 1, kLeft);
    // Arrives in place of a second press, so the switch must count it as one. Ignoring it would
    // leave the value at 1 after two quick clicks.
    g.onMouseDoubleClick(1, 1, kLeft);
    g.onMouseUp(1, 1, kLeft);
    EXPECT_EQ(s->value(), 0.0);
    EXPECT_EQ(plugin.changes.size(), 2u);
}

// Knob on "Level" (0..100, step 1, default 25): frame height 100 x gearing 4 = 400 pixels.
struct KnobCase {
    const char* name;
    // In pixels, positive downwards, so a negative drag raises the value.
    double dragY;
    IMouseMod mod;
    double expectedValue;
};
// GoogleTest finds this through the namespace of KnobCase. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const KnobCase& c, std::ostream* os) {
    *os << c.name;
}

class KnobDrag : public Routing, public ::testing::WithParamInterface<KnobCase> {};

// A drag of 40 pixels up gives 40 / 400 = 0.10, so 0.25 becomes 0.35. With shift or ctrl the same
// drag counts a tenth, giving 0.26. Results outside 0 to 1 are clamped: 1000 pixels up would add
// 2.5 and stops at 1.
TEST_P(KnobDrag, UpwardDragRaisesByPixelsOverHeightTimesGearing) {
    const KnobCase& c = GetParam();
    auto* knob = g.attach(std::make_unique<IBKnobControl>(0, 0, strip, 2, 4.0));
    knob->setValue(0.25);
    g.onMouseDown(25, 50, c.mod);
    // The drag is split in two so that the moves have to add up; for 40 up the knob passes 0.30 on
    // its way to 0.35.
    g.onMouseMove(25, 50 + c.dragY / 2, c.mod);
    g.onMouseMove(25, 50 + c.dragY, c.mod);
    g.onMouseUp(25, 50 + c.dragY, c.mod);
    EXPECT_NEAR(knob->value(), c.expectedValue, 1e-12);
}

// The case names become part of the test names, so they must be unique and contain letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Gearing, KnobDrag,
                         ::testing::Values(KnobCase{"Up40", -40, kLeft, 0.35},
                                           KnobCase{"Down100", 100, kLeft, 0.0},
                                           KnobCase{"Down60", 60, kLeft, 0.10},
                                           KnobCase{"ShiftUp40", -40, kShift, 0.26},
                                           KnobCase{"CtrlUp40", -40, kCtrl, 0.26},
                                           KnobCase{"PastTheTop", -1000, kLeft, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routing, KnobDragReachesTheParameterSnappedToItsStep) {
    auto* knob = g.attach(std::make_unique<IBKnobControl>(0, 0, strip, 2, 4.0));
    knob->setValue(0.25);
    g.onMouseDown(25, 50, kLeft);
    g.onMouseMove(25, 10, kLeft);
    ASSERT_FALSE(plugin.changes.empty());
    // 40 pixels up lead to 0.35, which is 35 on the range 0 to 100.
    EXPECT_EQ(plugin.changes.back(), (ProbePlugin::Change{2, 35.0}));
}

TEST_F(Routing, KnobWheelMovesOneHundredthPerNotchOrOneThousandthFine) {
    auto* knob = g.attach(std::make_unique<IBKnobControl>(0, 0, strip, 3, 4.0));
    knob->setValue(0.5);
    // Three notches of 0.01 take 0.5 to 0.53. The fine turns below count 0.001 each: two back give
    // 0.528, one forward 0.529.
    g.onMouseWheel(25, 50, IMouseMod{}, 3.0);
    EXPECT_NEAR(knob->value(), 0.53, 1e-12);
    g.onMouseWheel(25, 50, IMouseMod{false, false, true, false, false}, -2.0);
    EXPECT_NEAR(knob->value(), 0.528, 1e-12);
    g.onMouseWheel(25, 50, IMouseMod{false, false, false, true, false}, 1.0);
    EXPECT_NEAR(knob->value(), 0.529, 1e-12);
    // The parameter holds the same number as the knob, so its step does not round off the fine
    // turns.
    EXPECT_DOUBLE_EQ(plugin.param(3)->value(), 0.529);
}

TEST_F(Routing, KnobDoubleClickRestoresTheDefault) {
    auto* knob = g.attach(std::make_unique<IBKnobControl>(0, 0, strip, 2, 4.0));
    // setValue does not notify, so the parameter still holds its default of 25. The double click
    // reports 25 all the same, because user edits are passed on even without a change.
    knob->setValue(0.9);
    g.onMouseDoubleClick(25, 50, kLeft);
    g.onMouseUp(25, 50, kLeft);
    EXPECT_DOUBLE_EQ(knob->value(), 0.25);
    ASSERT_FALSE(plugin.changes.empty());
    EXPECT_EQ(plugin.changes.back(), (ProbePlugin::Change{2, 25.0}));
}

TEST_F(Routing, KnobShowsTheFrameNearestItsValue) {
    // Frame i of the strip is grey 10 * (i + 1) mod 256; with 101 frames, value 0.123 -> frame 12.
    auto* knob = g.attach(std::make_unique<IBKnobControl>(0, 0, strip, 2, 4.0));
    knob->setValue(0.123);
    knob->redraw();
    g.draw();
    EXPECT_EQ(g.frameBuffer().pixel(10, 10)[0], uint8_t(10 * 13));
}

TEST_F(Routing, RightPressOpensTheMenuOfBoundControlsOnly) {
    auto* bound = g.attach(std::make_unique<Recorder>(0, 0, cell, 0, 3));
    auto* unbound = g.attach(std::make_unique<Recorder>(0, 20, cell, -1, 3));
    auto* empty = g.attach(std::make_unique<Recorder>(0, 40, cell, 1, 0));
    std::vector<std::string> shown;
    // The handler captures this by reference, so setting it to -1 further down changes what the
    // next popup returns.
    int answer = 2;
    g.setPopupMenuHandler([&](const IPopupMenu& menu, double, double) {
        shown = menu.items();
        return answer;
    });
    g.onMouseDown(1, 1, kRight);
    EXPECT_EQ(shown, (std::vector<std::string>{"item 0", "item 1", "item 2"}));
    EXPECT_EQ(bound->selections, (std::vector<int>{2}));
    EXPECT_EQ(bound->downs, 0); // a right press is not a press
    answer = -1;
    g.onMouseDown(1, 1, kRight);
    // A dismissed menu is passed on as -1, so a control must expect that index in
    // onContextMenuSelection.
    EXPECT_EQ(bound->selections, (std::vector<int>{2, -1}));

    // Emptied so that a popup from either of the next two presses would show up here.
    shown.clear();
    g.onMouseDown(1, 21, kRight);
    g.onMouseDown(1, 41, kRight);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(unbound->selections.empty());
    EXPECT_TRUE(empty->selections.empty()); // no items: no popup, no selection
    // A right press that opens no menu is not turned into a normal press either.
    EXPECT_EQ(unbound->downs + empty->downs, 0);
}

TEST_F(Routing, WithoutAPopupBackEndTheMenuCountsAsDismissed) {
    auto* bound = g.attach(std::make_unique<Recorder>(0, 0, cell, 0, 3));
    g.onMouseDown(1, 1, kRight);
    // With no handler set, the control still hears of the menu, and gets the same -1 as when the
    // user closes it.
    EXPECT_EQ(bound->selections, (std::vector<int>{-1}));
}

TEST_F(Routing, ResizerScalesByTheSmallerRatioWithinTheSizeLimits) {
    g.setSizeLimits(100, 1000, 100, 1000);
    g.attachCornerResizer(20);
    std::vector<double> heard;
    g.setScaleListener([&](double s) { heard.push_back(s); });
    // Ask for 440 x 315: ratios 1.1 and 1.05.
    g.onMouseDown(390, 290, kLeft);
    // Adds (40, 15) to the 400 x 300 window. The smaller ratio is used so that the editor fits
    // inside the size asked for and keeps its proportions.
    g.onMouseMove(430, 305, kLeft);
    EXPECT_DOUBLE_EQ(g.scale(), 1.05);
    // Editor coordinates now shrink by the scale; the window pixel position is what counts.
    // Window pixel (390 + 10, 290 + 10) asks for 410 x 310: ratios 1.025 and 1.0333.
    g.onMouseMove(400.0 / 1.05, 300.0 / 1.05, kLeft);
    EXPECT_NEAR(g.scale(), 1.025, 1e-12);
    g.onMouseUp(400.0 / 1.05, 300.0 / 1.05, kLeft);
    // One call for each of the two moves; the release adds none.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NEAR(heard[1], 1.025, 1e-12);

    // Limits: the window may not exceed 1000 pixels or fall below 100 in either direction.
    g.setScale(10.0);
    EXPECT_DOUBLE_EQ(g.scale(), 2.5); // 400 x 2.5 = 1000
    // Here the larger bound holds: the width needs 100 / 400 = 0.25, the height 100 / 300 = 0.33.
    g.setScale(0.01);
    EXPECT_DOUBLE_EQ(g.scale(), 1.0 / 3.0); // 300 x 1/3 = 100
    // 800 / 400 = 2 and 900 / 300 = 3, so the smaller ratio is taken again.
    g.resizeWindowTo(800, 900);
    EXPECT_DOUBLE_EQ(g.scale(), 2.0);
}

} // namespace

// Gestures bracket what one action of the user edits: the listener hears
// "begins" before any edit of the gesture and "ends" after the last.
TEST_F(Routing, GesturesBracketEveryEditOfOneUserAction) {
    auto* knob = g.attach(std::make_unique<IBKnobControl>(0, 0, strip, 2, 4.0));
    // Placed at x 100, clear of the knob, which ends before x 50, so each position below has one
    // possible target.
    auto* menuOwner = g.attach(std::make_unique<Recorder>(100, 0, cell, 0, 3));
    std::vector<std::string> heard;
    g.setGestureListener([&](bool begins) { heard.push_back(begins ? "begin" : "end"); });
    g.setPopupMenuHandler([&](const IPopupMenu&, double, double) {
        // Noting the popup in the same list shows its place between the begin and the end.
        heard.push_back("menu");
        return 1;
    });
    // The change log is not cleared between the steps, so this is a running total: 2 after the
    // drag, 3 after the reset.
    const auto edits = [&] { return std::to_string(plugin.changes.size()); };

    g.onMouseDown(25, 50, kLeft); // a drag: press, moves, release
    g.onMouseMove(25, 40, kLeft);
    g.onMouseMove(25, 30, kLeft);
    heard.push_back(edits());
    g.onMouseUp(25, 30, kLeft);
    // The press opens the gesture without an edit; each of the two moves makes one.
    EXPECT_EQ(heard, (std::vector<std::string>{"begin", "2", "end"}));

    heard.clear();
    g.onMouseDoubleClick(25, 50, kLeft); // a reset: double click to release
    heard.push_back(edits());
    g.onMouseUp(25, 50, kLeft);
    EXPECT_EQ(heard, (std::vector<std::string>{"begin", "3", "end"}));

    heard.clear();
    g.onMouseDown(101, 1, kRight); // a menu choice is a gesture of its own
    EXPECT_EQ(heard, (std::vector<std::string>{"begin", "menu", "end"}));
    EXPECT_EQ(menuOwner->selections, (std::vector<int>{1}));

    heard.clear();
    g.onMouseDown(25, 50, kLeft); // a release that never came ends at the next press
    // The editor has to close the open gesture before it begins another, or the listener would
    // hear two begins in a row.
    g.onMouseDown(25, 50, kLeft);
    g.onMouseUp(25, 50, kLeft);
    EXPECT_EQ(heard, (std::vector<std::string>{"begin", "end", "begin", "end"}));

    // A burst of wheel turns is one gesture, ended once the wheel has rested.
    heard.clear();
    for (int i = 0; i < 4; ++i)
        g.onMouseWheel(25, 50, IMouseMod{}, 1.0);
    // Hardly any time has passed since the last turn, so the rest is not over and the gesture
    // stays open.
    g.onIdle(IGraphics::Clock::now());
    EXPECT_EQ(heard, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(g.inGesture());
    // The caller supplies the time, so the test can pass a later moment instead of waiting. It
    // lies at least kWheelRest after the last turn.
    g.onIdle(IGraphics::Clock::now() + IGraphics::kWheelRest);
    EXPECT_EQ(heard, (std::vector<std::string>{"begin", "end"}));
    // A press during a burst ends it first.
    heard.clear();
    g.onMouseWheel(25, 50, IMouseMod{}, 1.0);
    g.onMouseDown(25, 50, kLeft);
    g.onMouseUp(25, 50, kLeft);
    EXPECT_EQ(heard, (std::vector<std::string>{"begin", "end", "begin", "end"}));
    // The double click left the knob at 0.25, and the five wheel notches since then add 0.01 each.
    // The presses without a move changed nothing.
    EXPECT_NEAR(knob->value(), 0.25 + 0.05, 1e-12);
}
