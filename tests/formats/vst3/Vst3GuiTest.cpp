// corvane.vst3's editor (IPlugView) embedded in a window of the test host
// on a private X server, ticked through the host's run loop: the picture on
// screen is the headless editor's, a click on the grid changes the pattern
// the instrument plays, and a knob's edit reaches the host as one edit.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "GoldenImage.h"
#include "ParameterIds.h"
#include "VirtualDisplay.h"
#include "Vst3TestHost.h"

// After the editor's headers: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kTickFrames = 882; // 20 ms of audio per run-loop turn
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

class Vst3Gui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display_ = new VirtualDisplay(1280, 1024);
        // Xvfb resets when its last client leaves: one connection stays open.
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
        ASSERT_TRUE(host_.load(CORVANE_VST3_BUNDLE, error)) << error;
        // Both instruments, the plug-in's and the reference's, take the same
        // state the same way.
        ASSERT_TRUE(host_.loadState(state()));
        x_ = XOpenDisplay(display_->name().c_str());
        ASSERT_NE(x_, nullptr);
        view_ = host_.createView();
        ASSERT_NE(view_, nullptr);
        const v3_plugin_view& v = vst3::methods(view_);
        EXPECT_EQ(v.is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
        EXPECT_NE(v.is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
        // A second view while one is open is refused.
        EXPECT_EQ(host_.createView(), nullptr);
        v3_view_rect rect{};
        ASSERT_EQ(v.get_size(view_, &rect), V3_OK);
        width_ = static_cast<unsigned>(rect.right - rect.left);
        height_ = static_cast<unsigned>(rect.bottom - rect.top);
        EXPECT_NE(v.can_resize(view_), V3_TRUE);
        parent_ =
            XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, width_, height_, 0, 0, 0x00FF00);
        XMapWindow(x_, parent_);
        XSync(x_, False);
        ASSERT_TRUE(host_.attachView(view_, reinterpret_cast<void*>(parent_)));
        attached_ = true;
        EXPECT_EQ(host_.timerCount(), 1u);
        EXPECT_EQ(host_.handlerCount(), 1u);
        Headless reference(state());
        const IRect all =
            IRect::fromSize(0, 0, reference.editor->width(), reference.editor->height());
        runUntil([&] { return screenShows(reference.editor->frameBuffer(), all); });
    }

    void TearDown() override {
        if (view_ != nullptr) host_.removeView(view_);
        if (attached_) {
            EXPECT_EQ(host_.timerCount(), 0u);
            EXPECT_EQ(host_.handlerCount(), 0u);
        }
        if (x_ != nullptr) {
            if (parent_ != 0) XDestroyWindow(x_, parent_);
            XCloseDisplay(x_);
        }
    }

    // One turn of the host's run loop (20 ms), with audio once activated.
    void tick() {
        std::vector<float> left, right;
        if (active_) host_.process(kTickFrames, {}, {}, nullptr, left, right);
        host_.runLoopOnce(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Turns the run loop until `done` holds (checked after each turn), at
    // most 20 s: a busy machine only takes longer.
    template <class Done> void runUntil(Done&& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do
            tick();
        while (!done() && std::chrono::steady_clock::now() < end);
    }
    // The editor has drawn what it holds and the window shows it.
    bool screenShows(const ImageBuffer& picture, const IRect& area) {
        return golden::compare(crop(screenshot(), area), crop(picture, area), 0).differingPixels ==
               0;
    }
    void activate() { active_ = host_.activate(kRate); }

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
    Pattern currentPattern() {
        Corvane copy;
        std::string reason;
        EXPECT_TRUE(copy.loadState(state(), reason)) << reason;
        return copy.sequencer().current();
    }

    static VirtualDisplay* display_;
    static Display* keepAlive_;
    Vst3TestHost host_;
    v3_plugin_view** view_ = nullptr;
    bool attached_ = false;
    bool active_ = false;
    Display* x_ = nullptr;
    ::Window parent_ = 0;
    unsigned width_ = 0, height_ = 0;
};

VirtualDisplay* Vst3Gui::display_ = nullptr;
Display* Vst3Gui::keepAlive_ = nullptr;

TEST_F(Vst3Gui, ShowsTheHeadlessEditorsPicture) {
    Headless reference(state());
    EXPECT_EQ(width_, static_cast<unsigned>(reference.editor->width()));
    EXPECT_EQ(height_, static_cast<unsigned>(reference.editor->height()));
    const golden::Comparison c = golden::compare(screenshot(), reference.editor->frameBuffer(), 0);
    EXPECT_TRUE(c.sizeMatches);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(Vst3Gui, AClickOnAGridCellChangesThePatternAndThePicture) {
    Headless reference(state());
    const int column = 3;
    const int tag = kGateRow * 16 + column + 1;
    activate();
    ASSERT_TRUE(active_);
    const Pattern before = currentPattern();
    xdotool(reference.editor->getControlWithTag(tag)->rect(), "click 1");
    runUntil([&] { return currentPattern().steps[column].gate != before.steps[column].gate; });
    const Pattern after = currentPattern();
    EXPECT_NE(after.steps[column].gate, before.steps[column].gate);
    for (int s = 0; s < 16; ++s) {
        if (s == column) continue;
        EXPECT_EQ(after.steps[s].gate, before.steps[s].gate) << "step " << s;
    }
    // The grid shows what a headless editor shows for the changed pattern
    // (the step lamps follow the playing sequencer and are left out).
    Headless changed(state());
    IRect grid;
    for (int t = 1; t <= grid::kCells; ++t)
        grid = grid.united(changed.editor->getControlWithTag(t)->rect());
    runUntil([&] { return screenShows(changed.editor->frameBuffer(), grid); });
    const golden::Comparison c =
        golden::compare(crop(screenshot(), grid), crop(changed.editor->frameBuffer(), grid), 0);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(Vst3Gui, AWheelTurnOnAKnobReachesTheHostAsOneEdit) {
    Headless reference(state());
    activate();
    const auto* controller = reinterpret_cast<const v3_edit_controller_cpp*>(*host_.controller());
    const auto id = static_cast<v3_param_id>(param::kCutOff);
    const double before = controller->ctrl.get_parameter_normalised(host_.controller(), id);
    host_.clearEdits();
    xdotool(reference.rectOfParameter(param::kCutOff), "click 4");
    // The wheel rests for half a second before its gesture ends.
    runUntil([&] { return !host_.edits().empty() && host_.edits().back().kind == 'e'; });
    const double after = controller->ctrl.get_parameter_normalised(host_.controller(), id);
    EXPECT_GT(after, before);
    using Edit = Vst3TestHost::Edit;
    EXPECT_EQ(host_.edits(), (std::vector<Edit>{{'b', id, 0.0}, {'p', id, after}, {'e', id, 0.0}}));
}

} // namespace
