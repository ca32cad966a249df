/*
 * Feeds hand-made window events to an EditorHost and checks what comes out on either side of it:
 * the mouse calls a recording control receives and the requests a fake window writes down. Events
 * go in through handle(), which turns window points into editor pixels; drawing comes out through
 * start() and idle(), as regions to copy and window areas to repaint. No real window or timer is
 * involved, so a test decides when a tick happens. The closing tests build the host from a plug-in
 * instead of a finished editor, which adds opening, failing to open and detaching.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorHost.h"
#include "TestEditor.h"

using namespace testing_editor;

namespace {

// A control that writes down every mouse call it receives, in editor pixels.
class Recorder : public IControl {
public:
    Recorder(const IRect& r, int param) : IControl(r, param) {}
    void onMouseDown(double x, double y, const IMouseMod& m) override { add("down", x, y, m); }
    void onMouseUp(double x, double y, const IMouseMod& m) override { add("up", x, y, m); }
    void onMouseDrag(double x, double y, double, double, const IMouseMod& m) override {
        add("drag", x, y, m);
    }
    void onMouseDoubleClick(double x, double y, const IMouseMod& m) override {
        add("double", x, y, m);
    }
    void onMouseWheel(double x, double y, const IMouseMod& m, double delta) override {
        add("wheel " + std::to_string(static_cast<int>(delta)), x, y, m);
    }
    void createContextMenu(IPopupMenu& menu) override {
        menu.addItem("First");
        menu.addItem("Second");
    }
    void onContextMenuSelection(int index) override { chosen.push_back(index); }
    void draw(ICanvas& canvas) override { canvas.fillRect(rect(), 200, 100, 50); }

    struct Call {
        std::string what;
        double x, y;
        IMouseMod mod;
    };
    std::vector<Call> calls;
    std::vector<int> chosen;

private:
    void add(std::string what, double x, double y, const IMouseMod& m) {
        calls.push_back({std::move(what), x, y, m});
    }
};

// A window system without a window: writes down what the host asks of it.
class FakeView : public ViewSurface {
public:
    void copyFrame(const IRect& region) override { copied.push_back(region); }
    void invalidate(const IRect& area) override { invalidated.push_back(area); }
    void setCapture(bool held) override { capture.push_back(held); }
    void resize(int width, int height) override { sizes.push_back({width, height}); }
    // Answers at once with menuChoice, so a test has to set the choice before it sends the press.
    int popupMenu(const IPopupMenu& menu, int x, int y) override {
        menus.push_back({menu.items(), x, y});
        return menuChoice;
    }

    struct Menu {
        std::vector<std::string> items;
        int x, y;
    };
    std::vector<IRect> copied, invalidated;
    std::vector<bool> capture;
    std::vector<EditorHost::Size> sizes;
    std::vector<Menu> menus;
    int menuChoice = -1;
};

// Leaves the button, the modifier keys and the wheel at their defaults, which the tests count on
// to mean a plain left-button event.
ViewEvent at(ViewEvent::Kind kind, double x, double y) {
    ViewEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

class IdleCounter : public ProbePlugin {
public:
    void idleCallback() override { ++idles; }
    int idles = 0;
};

// The order of the members matters: they are built from top to bottom and destroyed in reverse, so
// the host, which refers to g and view, is made last and goes first. The tick callback captures
// this and writes ticks, which is declared ahead of the host for the same reason.
struct ViewCore : ::testing::Test {
    IdleCounter plugin;
    IGraphics g{&plugin, 400, 300};
    // The editor owns the control, and this plain pointer is good only while g lives. The
    // rectangle gives edges rather than a size, so it spans 100 to 200 both ways.
    Recorder* control = g.attach(std::make_unique<Recorder>(IRect{100, 100, 200, 200}, 2));
    FakeView view;
    int ticks = 0;
    EditorHost host{g, view, [this] { ++ticks; }};

    void scaleTo(double s) {
        g.setScale(s);
        // A failed ASSERT leaves only this helper; the calling test would go on at the wrong
        // scale.
        ASSERT_EQ(g.scale(), s);
    }
};

using Kind = ViewEvent::Kind;

TEST_F(ViewCore, EventsBecomeTheEditorsCallsInEditorPixelsWithItsModifiers) {
    scaleTo(2.0);
    EXPECT_EQ(view.sizes.back(), (EditorHost::Size{800, 600}));
    struct Case {
        ViewEvent event;
        const char* call;
        bool right, shift, ctrl, alt;
    };
    ViewEvent shifted = at(Kind::Press, 300, 240);
    shifted.shift = true;
    ViewEvent dragged = at(Kind::Move, 320, 260);
    dragged.ctrl = true;
    dragged.alt = true;
    ViewEvent wheel = at(Kind::Wheel, 300, 300);
    wheel.wheel = -2;
    // The cases run in this order on one host and build on each other. The move counts as a drag
    // only because the press before it still holds the control, and the second release yields an
    // "up" only because the double press began a press of its own.
    const Case cases[] = {
        {shifted, "down", false, true, false, false},
        {dragged, "drag", false, false, true, true},
        {at(Kind::Release, 330, 270), "up", false, false, false, false},
        {at(Kind::DoublePress, 300, 240), "double", false, false, false, false},
        {at(Kind::Release, 300, 240), "up", false, false, false, false},
        {wheel, "wheel -2", false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::size_t before = control->calls.size();
        host.handle(c.event);
        ASSERT_EQ(control->calls.size(), before + 1) << c.call;
        const Recorder::Call& call = control->calls.back();
        EXPECT_EQ(call.what, c.call);
        // At scale 2 the press at window point (300, 240) must arrive as (150, 120), inside the
        // control.
        EXPECT_DOUBLE_EQ(call.x, c.event.x / 2);
        EXPECT_DOUBLE_EQ(call.y, c.event.y / 2);
        EXPECT_EQ(call.mod.left, !c.right) << c.call;
        EXPECT_EQ(call.mod.right, c.right) << c.call;
        EXPECT_EQ(call.mod.shift, c.shift) << c.call;
        EXPECT_EQ(call.mod.ctrl, c.ctrl) << c.call;
        EXPECT_EQ(call.mod.alt, c.alt) << c.call;
    }
}

TEST_F(ViewCore, ARightPressOpensTheMenuAtTheWindowPointWithoutCapture) {
    // 225 / 1.5 = 150 and 240 / 1.5 = 160, which hits the control, while the menu must still open
    // at the undivided (225, 240).
    scaleTo(1.5);
    view.menuChoice = 1;
    ViewEvent right = at(Kind::Press, 225, 240);
    right.button = ViewEvent::Button::Right;
    host.handle(right);
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0].items, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(view.menus[0].x, 225);
    EXPECT_EQ(view.menus[0].y, 240);
    EXPECT_EQ(control->chosen, std::vector<int>{1});
    EXPECT_TRUE(view.capture.empty());
    EXPECT_EQ(g.capturedControl(), nullptr);
}

TEST_F(ViewCore, ALeftPressHoldsTheCaptureUntilItsRelease) {
    host.handle(at(Kind::Press, 150, 150));
    EXPECT_EQ(view.capture, std::vector<bool>{true});
    EXPECT_EQ(g.capturedControl(), control);
    host.handle(at(Kind::Release, 160, 150));
    EXPECT_EQ(view.capture, (std::vector<bool>{true, false}));
    EXPECT_EQ(g.capturedControl(), nullptr);
    // A release without a press of ours (pressed in another window) ends nothing.
    const std::size_t calls = control->calls.size();
    host.handle(at(Kind::Release, 150, 150));
    EXPECT_EQ(control->calls.size(), calls);
    EXPECT_EQ(view.capture.size(), 2u);
}

TEST_F(ViewCore, ALostCaptureEndsThePressWhereThePointerWasLastSeenWithoutKeys) {
    ViewEvent press = at(Kind::Press, 150, 150);
    press.shift = true;
    host.handle(press);
    ViewEvent move = at(Kind::Move, 170, 180);
    move.shift = true;
    host.handle(move);
    host.handle(at(Kind::CaptureLost, 0, 0)); // a lost capture says nothing of the pointer
    ASSERT_EQ(control->calls.back().what, "up");
    EXPECT_DOUBLE_EQ(control->calls.back().x, 170);
    EXPECT_DOUBLE_EQ(control->calls.back().y, 180);
    // Both earlier events held shift, so a host that reused their modifiers for the release it
    // makes up would fail here.
    EXPECT_FALSE(control->calls.back().mod.shift);
    EXPECT_FALSE(control->calls.back().mod.left);
    EXPECT_EQ(g.capturedControl(), nullptr);
    // Once ended, neither a second loss nor the late release ends it again.
    const std::size_t calls = control->calls.size();
    host.handle(at(Kind::CaptureLost, 0, 0));
    host.handle(at(Kind::Release, 170, 180));
    EXPECT_EQ(control->calls.size(), calls);
}

TEST_F(ViewCore, ThePointerLeavingDuringADragIsIgnoredAndCountsAfterIt) {
    host.handle(at(Kind::Press, 150, 150));
    host.handle(at(Kind::Leave, 0, 0));
    EXPECT_TRUE(g.mouseInside());
    host.handle(at(Kind::Move, 500, 150)); // outside the window, still dragging
    // x = 500 lies beyond the 400-pixel editor and the control, yet the captured control goes on
    // getting the calls.
    EXPECT_EQ(control->calls.back().what, "drag");
    host.handle(at(Kind::Release, 500, 150));
    host.handle(at(Kind::Move, 150, 150));
    EXPECT_TRUE(g.mouseInside());
    host.handle(at(Kind::Leave, 0, 0));
    EXPECT_FALSE(g.mouseInside());
}

TEST_F(ViewCore, StartCopiesTheWholeEditorAndRepaintsItWidenedByAPixel) {
    host.start();
    ASSERT_FALSE(view.copied.empty());
    IRect copied;
    for (const IRect& r : view.copied)
        copied = copied.united(r);
    EXPECT_EQ(copied, g.bounds());
    ASSERT_EQ(view.invalidated.size(), view.copied.size());
    // At scale 1 window and editor pixels agree, so each repaint area is just its copied region
    // grown by one pixel on every side, which is what a negative inset does.
    for (std::size_t i = 0; i < view.copied.size(); ++i)
        EXPECT_EQ(view.invalidated[i], view.copied[i].inset(-1));
    EXPECT_FALSE(host.dirty());
}

TEST(ViewCoreArea, TheScaledRegionIsRoundedOutwardAndWidenedByAPixel) {
    struct Case {
        IRect region;
        double scale;
        IRect area;
    };
    // Each edge is scaled, rounded away from the middle and then moved out by one. For 10..30 at
    // scale 2 that is 20..60, then 19..61; in the last case the far edge goes from 3.75 to 4 to 5.
    const Case cases[] = {
        {{10, 20, 30, 40}, 1.0, {9, 19, 31, 41}},
        {{10, 20, 30, 40}, 2.0, {19, 39, 61, 81}},
        {{1, 1, 3, 3}, 1.5, {0, 0, 6, 6}},    // 1.5 .. 4.5 rounded out
        {{0, 0, 5, 5}, 0.75, {-1, -1, 5, 5}}, // 0 .. 3.75; past the edge is the view's to clip
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorHost::windowArea(c.region, c.scale), c.area)
            << c.region.left << "," << c.region.top << " at " << c.scale;
}

TEST_F(ViewCore, TheIdleTickRunsTheOwnersTickTheEditorsTickAndDrawsWhatChanged) {
    host.start();
    view.copied.clear();
    view.invalidated.clear();
    std::vector<IGraphics::Clock::time_point> heard;
    g.addIdleListener([&](IGraphics::Clock::time_point now) {
        heard.push_back(now);
        // As a record from the instrument would: the control shows a new value.
        EXPECT_EQ(ticks, static_cast<int>(heard.size())); // the owner's tick came first
        // The listener runs before the drawing of the same tick, so this new value must be copied
        // without waiting for the next one.
        control->show(0.5);
    });
    scaleTo(2.0);
    const auto now = IGraphics::Clock::now();
    host.idle(now);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(heard, std::vector<IGraphics::Clock::time_point>{now});
    // The copy is in editor pixels and the repaint in window pixels: 100..200 is copied, and at
    // scale 2 its 200..400, widened to 199..401, is repainted.
    ASSERT_EQ(view.copied, std::vector<IRect>{control->rect()});
    EXPECT_EQ(view.invalidated, std::vector<IRect>{EditorHost::windowArea(control->rect(), 2.0)});
    EXPECT_FALSE(host.dirty());
}

TEST_F(ViewCore, ThePeriodsAreTheIdleTickAndTheEditorsFrameRate) {
    EXPECT_EQ(EditorHost::kIdlePeriod, std::chrono::milliseconds(20));
    IGraphics slow{&plugin, 100, 100, 25};
    FakeView other;
    const EditorHost slowHost{slow, other};
    // 1000 / 25 is exactly 40 ms; below, 1000 / 60 = 16.67 is cut to 16.
    EXPECT_EQ(slowHost.framePeriod(), std::chrono::milliseconds(40));
    EXPECT_EQ(host.framePeriod(), std::chrono::milliseconds(16)); // 60 frames a second
}

TEST_F(ViewCore, ADestroyedHostLeavesTheEditorWithoutItsHandlers) {
    {
        FakeView other;
        // The second host replaces the handlers the fixture's host set on the same editor, and its
        // destructor takes its own away, leaving the editor with none.
        const EditorHost second{g, other};
    }
    // The scale and the menu no longer reach a view that is gone.
    g.setScale(2.0);
    g.onMouseDown(150, 150, IMouseMod{false, true});
    EXPECT_TRUE(view.sizes.empty());
    EXPECT_TRUE(view.menus.empty());
    // With no handler to show a menu, the control is still told the outcome, as -1.
    EXPECT_EQ(control->chosen, std::vector<int>{-1});
}

TEST(ViewCoreFixedScale, AViewAtScaleOneNeitherResizesNorDividesCoordinates) {
    ProbePlugin plugin;
    IGraphics g{&plugin, 400, 300};
    auto* control = g.attach(std::make_unique<Recorder>(IRect{100, 100, 200, 200}, 2));
    FakeView view;
    EditorHost host{g, view, {}, EditorHost::Scaling::One};
    // The editor itself is asked for scale 2, but this host keeps to window size. Halving the
    // press below would give (75, 80), which misses the control, so the size check has to come
    // before calls[0] is read.
    g.setScale(2.0);
    EXPECT_TRUE(view.sizes.empty());
    EXPECT_EQ(host.scaledSize(), (EditorHost::Size{400, 300}));
    host.handle(at(Kind::Press, 150, 160));
    ASSERT_EQ(control->calls.size(), 1u);
    EXPECT_DOUBLE_EQ(control->calls[0].x, 150);
    EXPECT_DOUBLE_EQ(control->calls[0].y, 160);
}

TEST(ViewCoreError, AnEditorThatCannotOpenShowsTheErrorScreenAndStillTicks) {
    IdleCounter plugin;
    // The layout throws while the host is being built; the host has to keep the message instead of
    // letting the exception out.
    plugin.setLayoutFunction([](IGraphics& g) { g.loadBitmap("missing.png"); });
    FakeView view;
    EditorHost host{plugin, ResourceLocator({"/nonexistent-folder"}), view};
    EXPECT_EQ(host.editor(), nullptr);
    EXPECT_EQ(plugin.editor(), nullptr);
    EXPECT_NE(host.loadError().find("missing.png"), std::string::npos) << host.loadError();
    EXPECT_EQ(host.scaledSize(),
              (EditorHost::Size{EditorHost::kErrorScreenWidth, EditorHost::kErrorScreenHeight}));

    const EditorHost::ErrorScreen screen = host.errorScreen();
    ASSERT_EQ(screen.lines.size(), 2u);
    EXPECT_EQ(screen.lines[0].text, "The editor could not be opened:");
    EXPECT_EQ(screen.lines[1].text, host.loadError());
    EXPECT_GT(screen.lines[1].y, screen.lines[0].y);

    // Input goes nowhere and draws nothing; the plug-in's idle work goes on.
    host.start();
    host.handle(at(Kind::Press, 10, 10));
    host.handle(at(Kind::CaptureLost, 0, 0));
    host.idle(IGraphics::Clock::now());
    host.idle(IGraphics::Clock::now());
    EXPECT_EQ(plugin.idles, 2);
    EXPECT_TRUE(view.copied.empty());
    EXPECT_TRUE(view.capture.empty());
    EXPECT_FALSE(host.dirty());
}

TEST(ViewCoreOwned, AnOpenedEditorIsAttachedToThePluginUntilTheHostGoes) {
    IdleCounter plugin;
    plugin.setLayoutFunction([](IGraphics& g) {
        g.attach(std::make_unique<Recorder>(IRect{0, 0, 10, 10}, 0));
    });
    FakeView view;
    {
        // The folder need not exist, because this layout loads no files.
        EditorHost host{plugin, ResourceLocator({"/nonexistent-folder"}), view};
        ASSERT_NE(host.editor(), nullptr) << host.loadError();
        EXPECT_EQ(plugin.editor(), host.editor());
        EXPECT_TRUE(host.loadError().empty());
        host.idle(IGraphics::Clock::now());
        EXPECT_EQ(plugin.idles, 1);
    }
    EXPECT_EQ(plugin.editor(), nullptr);
}

} // namespace
