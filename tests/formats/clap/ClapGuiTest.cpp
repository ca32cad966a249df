// The CLAP plug-in's editor embedded in a window of the test host on a
// private X server: the picture on screen is the headless editor's, and a
// click on the grid changes the pattern the instrument plays.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClapTestHost.h"
#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "GoldenImage.h"
#include "ParameterIds.h"
#include "PopupMenuPicture.h"
#include "VirtualDisplay.h"

// After the editor's headers: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace {

constexpr double kRate = 44100.0;
constexpr uint32_t kTickFrames = 882; // 20 ms of audio per timer tick
constexpr int kGateRow = 17;

// The headless editor on an instrument of its own holding a saved state,
// after the instrument's idle call has posted its records (grid, step).
struct Headless {
    Corvane plugin;
    std::unique_ptr<IGraphics> editor;
    explicit Headless(const std::string& state) {
        installCorvaneEditor(plugin);
        plugin.parameterReset();
        std::string reason;
        EXPECT_TRUE(plugin.loadState(state, reason)) << reason;
        editor = createEditor(plugin, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
        plugin.idleCallback();
        editor->draw();
    }
    IRect rectOfParameter(int index) const {
        for (int i = 0; i < editor->controlCount(); ++i)
            if (editor->control(i)->paramIdx() == index) return editor->control(i)->rect();
        return {};
    }
};

class ClapGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = new VirtualDisplay(1280, 1024);
        // Xvfb resets when its last client leaves and refuses connections
        // meanwhile: one connection stays open from test to test.
        if (display_->running()) keepAlive_ = XOpenDisplay(display_->name().c_str());
    }
    static void TearDownTestSuite() {
        if (keepAlive_ != nullptr) XCloseDisplay(keepAlive_);
        keepAlive_ = nullptr;
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(display_->running()) << display_->error();
        std::string error;
        ASSERT_TRUE(host_.load(CORVANE_CLAP_FILE, error)) << error;
        // Both instruments, the plug-in's and the reference's, take the same
        // state the same way (a state read posts the grid to the editor).
        ASSERT_TRUE(host_.loadState(state()));
        ASSERT_NE(host_.gui(), nullptr);
        x_ = XOpenDisplay(display_->name().c_str());
        ASSERT_NE(x_, nullptr);
        const clap_plugin_t* p = host_.plugin();
        const clap_plugin_gui_t& gui = *host_.gui();
        ASSERT_TRUE(gui.is_api_supported(p, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE(gui.is_api_supported(p, CLAP_WINDOW_API_X11, true));
        ASSERT_TRUE(gui.create(p, CLAP_WINDOW_API_X11, false));
        created_ = true;
        ASSERT_EQ(host_.timerCount(), 1u);
        ASSERT_TRUE(gui.get_size(p, &width_, &height_));
        parent_ =
            XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, width_, height_, 0, 0, 0x00FF00);
        XMapWindow(x_, parent_);
        XSync(x_, False);
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent_;
        ASSERT_TRUE(gui.set_parent(p, &window));
        ASSERT_TRUE(gui.show(p));
        run(1);
    }

    void TearDown() override {
        if (created_) host_.gui()->destroy(host_.plugin());
        EXPECT_EQ(host_.timerCount(), 0u);
        if (x_ != nullptr) {
            if (parent_ != 0) XDestroyWindow(x_, parent_);
            XCloseDisplay(x_);
        }
    }

    // Runs the host for `ticks` timer periods: audio (once activated),
    // main-thread callbacks, timers.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            std::vector<float> left, right;
            if (host_.active()) host_.process(kTickFrames, {}, nullptr, left, right);
            host_.serviceCallbacks();
            host_.fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Runs the host tick by tick until done() holds (the click, the picture,
    // the gesture has arrived), at most 20 s; returns done() at the end.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            run(1);
        }
        return true;
    }
    // Runs the host until the screen's region shows the reference's; the
    // last comparison.
    golden::Comparison runUntilShown(const ImageBuffer& reference, const IRect& region) {
        golden::Comparison c;
        runUntil([&] {
            c = golden::compare(crop(screenshot(), region), crop(reference, region), 0);
            return c.sizeMatches && c.differingPixels == 0;
        });
        return c;
    }

    // Where the editor's point (x, y) lies on the screen.
    std::pair<int, int> onScreen(double x, double y) const {
        int sx = 0, sy = 0;
        ::Window child = 0;
        XTranslateCoordinates(x_, parent_, DefaultRootWindow(x_), static_cast<int>(x),
                              static_cast<int>(y), &sx, &sy, &child);
        return {sx, sy};
    }
    void xdotool(const IRect& r, const std::string& action) {
        const auto [sx, sy] = onScreen(r.left + r.width() / 2.0, r.top + r.height() / 2.0);
        const std::string command = "DISPLAY=" + display_->name() + " xdotool mousemove " +
                                    std::to_string(sx) + " " + std::to_string(sy) + " " + action;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    ImageBuffer screenshot() const {
        const auto [sx, sy] = onScreen(0, 0);
        return display_->capture(sx, sy, static_cast<int>(width_), static_cast<int>(height_));
    }
    std::string state() {
        std::string text;
        EXPECT_TRUE(host_.saveState(text));
        return text;
    }
    static ImageBuffer crop(const ImageBuffer& p, const IRect& r) {
        ImageBuffer out(r.width(), r.height());
        out.blend(p, r, 0, 0, out.bounds());
        return out;
    }
    // The pattern the instrument holds, read back through its saved state.
    Pattern currentPattern() {
        const std::string state = this->state();
        Corvane copy;
        std::string reason;
        EXPECT_TRUE(copy.loadState(state, reason)) << reason;
        return copy.sequencer().current();
    }

    static VirtualDisplay* display_;
    static Display* keepAlive_;
    ClapTestHost host_;
    Display* x_ = nullptr;
    ::Window parent_ = 0;
    bool created_ = false;
    uint32_t width_ = 0, height_ = 0;
};

VirtualDisplay* ClapGui::display_ = nullptr;
Display* ClapGui::keepAlive_ = nullptr;

TEST_F(ClapGui, ShowsTheHeadlessEditorsPicture) {
    Headless reference(state());
    EXPECT_EQ(width_, static_cast<uint32_t>(reference.editor->width()));
    EXPECT_EQ(height_, static_cast<uint32_t>(reference.editor->height()));
    const golden::Comparison c =
        runUntilShown(reference.editor->frameBuffer(), reference.editor->bounds());
    EXPECT_TRUE(c.sizeMatches);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(ClapGui, AClickOnAGridCellChangesThePatternAndThePicture) {
    Headless reference(state());
    const int column = 3;
    const int tag = kGateRow * 16 + column + 1;
    ASSERT_TRUE(host_.activate(kRate));
    const Pattern before = currentPattern();
    // The cell drawn first, so that the click lands on a shown editor.
    const IRect cell = reference.editor->getControlWithTag(tag)->rect();
    ASSERT_EQ(runUntilShown(reference.editor->frameBuffer(), cell).differingPixels, 0);
    xdotool(cell, "click 1");
    runUntil([&] { return currentPattern().steps[column].gate != before.steps[column].gate; });
    const Pattern after = currentPattern();
    EXPECT_NE(after.steps[column].gate, before.steps[column].gate);
    for (int s = 0; s < 16; ++s) {
        if (s == column) continue;
        EXPECT_EQ(after.steps[s].gate, before.steps[s].gate) << "step " << s;
    }

    // The grid shows what a headless editor shows for the changed pattern (the
    // step lamps above it follow the playing sequencer and are left out).
    Headless changed(state());
    IRect grid;
    for (int t = 1; t <= grid::kCells; ++t)
        grid = grid.united(changed.editor->getControlWithTag(t)->rect());
    const golden::Comparison c = runUntilShown(changed.editor->frameBuffer(), grid);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(ClapGui, AWheelTurnOnAKnobReachesTheHostAsOneGesture) {
    Headless reference(state());
    ASSERT_TRUE(host_.activate(kRate));
    const clap_id cutoff = param::kCutOff;
    double before = 0.0;
    ASSERT_TRUE(host_.params()->get_value(host_.plugin(), cutoff, &before));
    const IRect knob = reference.rectOfParameter(param::kCutOff);
    ASSERT_EQ(runUntilShown(reference.editor->frameBuffer(), knob).differingPixels, 0);
    xdotool(knob, "click 4");
    // The wheel rests for half a second before its gesture ends.
    runUntil([&] {
        const auto& out = host_.output();
        return !out.empty() && out.back().type == CLAP_EVENT_PARAM_GESTURE_END;
    });
    double after = 0.0;
    ASSERT_TRUE(host_.params()->get_value(host_.plugin(), cutoff, &after));
    EXPECT_GT(after, before);
    using Out = ClapTestHost::OutputEvent;
    EXPECT_EQ(host_.output(), (std::vector<Out>{{CLAP_EVENT_PARAM_GESTURE_BEGIN, cutoff, 0.0},
                                                {CLAP_EVENT_PARAM_VALUE, cutoff, after},
                                                {CLAP_EVENT_PARAM_GESTURE_END, cutoff, 0.0}}));
}

// Right-click a knob, "Learn MIDI CC" from the menu the view draws, then a
// controller moves: the knob follows, and the host hears it as one gesture.
TEST_F(ClapGui, AKnobLearnsAControllerFromItsMenuAndTheHostHearsTheMovesAsOneGesture) {
    Headless reference(state());
    ASSERT_TRUE(host_.activate(kRate));
    const clap_id cutoff = param::kCutOff;
    const IRect knob = reference.rectOfParameter(param::kCutOff);
    ASSERT_EQ(runUntilShown(reference.editor->frameBuffer(), knob).differingPixels, 0);
    // The menu opens just below and right of the pointer (the knob's centre).
    IPopupMenu items;
    items.addItem("Learn MIDI CC");
    const PopupMenuPicture menu(
        items, *reference.editor->anyFont(), std::floor(knob.left + knob.width() / 2.0),
        std::floor(knob.top + knob.height() / 2.0), reference.editor->bounds());
    const IRect first = IRect::fromSize(menu.rect().left, menu.rect().top + 1, menu.rect().width(),
                                        PopupMenuPicture::kItemHeight);
    const ImageBuffer unlit = menu.render(-1);
    // The menu holds the host's thread while it is open: a helper waits until
    // it is on screen and chooses the item.
    xdotool(knob, "click 3");
    std::atomic<bool> chosen{false};
    std::thread chooser([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const auto [sx, sy] = onScreen(menu.rect().left, menu.rect().top);
            const ImageBuffer shot =
                display_->capture(sx, sy, menu.rect().width(), menu.rect().height());
            if (golden::compare(shot, unlit, 0).differingPixels == 0) {
                xdotool(first, "click 1");
                chosen = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    runUntil([&] { return chosen.load(); });
    chooser.join();
    ASSERT_TRUE(chosen) << "the menu did not show";
    run(2);
    EXPECT_TRUE(host_.output().empty()) << "learning is no edit";

    std::vector<float> left, right;
    host_.process(kTickFrames, {ClapTestHost::midi(0, 0xB0, 74, 127)}, nullptr, left, right);
    // The controller rests for half a second before its gesture ends.
    ASSERT_TRUE(runUntil([&] {
        const auto& out = host_.output();
        return !out.empty() && out.back().type == CLAP_EVENT_PARAM_GESTURE_END;
    }));
    double after = 0.0;
    ASSERT_TRUE(host_.params()->get_value(host_.plugin(), cutoff, &after));
    EXPECT_EQ(after, 2394.0) << "the controller's top is the knob's";
    using Out = ClapTestHost::OutputEvent;
    EXPECT_EQ(host_.output(), (std::vector<Out>{{CLAP_EVENT_PARAM_GESTURE_BEGIN, cutoff, 0.0},
                                                {CLAP_EVENT_PARAM_VALUE, cutoff, after},
                                                {CLAP_EVENT_PARAM_GESTURE_END, cutoff, 0.0}}));
}

} // namespace
