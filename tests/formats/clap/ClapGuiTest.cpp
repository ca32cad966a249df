// The CLAP plug-in's editor embedded in a window of the test host on a
// private X server: the picture on screen is the headless editor's, and a
// click on the grid changes the pattern the instrument plays.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ClapTestHost.h"
#include "Corvane.h"
#include "EmbeddedEditorTest.h"
#include "GoldenImage.h"
#include "ParameterIds.h"
#include "PopupMenuPicture.h"

namespace {

constexpr double kRate = 44100.0;
constexpr uint32_t kTickFrames = 882; // 20 ms of audio per timer tick

class ClapGui : public EmbeddedEditorTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EmbeddedEditorTest::SetUp());
        std::string error;
        ASSERT_TRUE(host_.load(CORVANE_CLAP_FILE, error)) << error;
        // Both instruments, the plug-in's and the reference's, take the same
        // state the same way (a state read posts the grid to the editor).
        ASSERT_TRUE(host_.loadState(state()));
        ASSERT_NE(host_.gui(), nullptr);
        const clap_plugin_t* p = host_.plugin();
        const clap_plugin_gui_t& gui = *host_.gui();
        ASSERT_TRUE(gui.is_api_supported(p, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE(gui.is_api_supported(p, CLAP_WINDOW_API_X11, true));
        ASSERT_TRUE(gui.create(p, CLAP_WINDOW_API_X11, false));
        created_ = true;
        ASSERT_EQ(host_.timerCount(), 1u);
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(gui.get_size(p, &width, &height));
        openParent(width, height);
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent();
        ASSERT_TRUE(gui.set_parent(p, &window));
        ASSERT_TRUE(gui.show(p));
        run(1);
    }

    void TearDown() override {
        if (created_) host_.gui()->destroy(host_.plugin());
        EXPECT_EQ(host_.timerCount(), 0u);
        EmbeddedEditorTest::TearDown();
    }

    // Audio (once activated), main-thread callbacks, timers.
    void turn() override {
        std::vector<float> left, right;
        if (host_.active()) host_.process(kTickFrames, {}, nullptr, left, right);
        host_.serviceCallbacks();
        host_.fireTimers();
    }
    std::string state() override {
        std::string text;
        EXPECT_TRUE(host_.saveState(text));
        return text;
    }

    ClapTestHost host_;
    bool created_ = false;
};

TEST_F(ClapGui, ShowsTheHeadlessEditorsPicture) {
    HeadlessEditor reference(state());
    EXPECT_EQ(width_, static_cast<uint32_t>(reference.editor->width()));
    EXPECT_EQ(height_, static_cast<uint32_t>(reference.editor->height()));
    const golden::Comparison c =
        runUntilShown(reference.editor->frameBuffer(), reference.editor->bounds());
    EXPECT_TRUE(c.sizeMatches);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(ClapGui, AClickOnAGridCellChangesThePatternAndThePicture) {
    ASSERT_TRUE(host_.activate(kRate));
    clickAGateCellAndCheckThePatternAndThePicture(3);
}

TEST_F(ClapGui, AWheelTurnOnAKnobReachesTheHostAsOneGesture) {
    HeadlessEditor reference(state());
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
    HeadlessEditor reference(state());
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
