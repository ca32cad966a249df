// corvane.vst3's editor (IPlugView) embedded in a window of the test host
// on a private X server, ticked through the host's run loop: the picture on
// screen is the headless editor's, a click on the grid changes the pattern
// the instrument plays, and a knob's edit reaches the host as one edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane.h"
#include "EmbeddedEditorTest.h"
#include "GoldenImage.h"
#include "ParameterIds.h"
#include "Vst3TestHost.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int32_t kTickFrames = 882; // 20 ms of audio per run-loop turn

class Vst3Gui : public EmbeddedEditorTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EmbeddedEditorTest::SetUp());
        std::string error;
        ASSERT_TRUE(host_.load(CORVANE_VST3_BUNDLE, error)) << error;
        // Both instruments, the plug-in's and the reference's, take the same
        // state the same way.
        ASSERT_TRUE(host_.loadState(state()));
        view_ = host_.createView();
        ASSERT_NE(view_, nullptr);
        const v3_plugin_view& v = vst3::methods(view_);
        EXPECT_EQ(v.is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
        EXPECT_NE(v.is_platform_type_supported(view_, V3_VIEW_PLATFORM_TYPE_HWND), V3_TRUE);
        // A second view while one is open is refused.
        EXPECT_EQ(host_.createView(), nullptr);
        v3_view_rect rect{};
        ASSERT_EQ(v.get_size(view_, &rect), V3_OK);
        EXPECT_NE(v.can_resize(view_), V3_TRUE);
        openParent(static_cast<uint32_t>(rect.right - rect.left),
                   static_cast<uint32_t>(rect.bottom - rect.top));
        ASSERT_TRUE(host_.attachView(view_, reinterpret_cast<void*>(parent())));
        attached_ = true;
        EXPECT_EQ(host_.timerCount(), 1u);
        EXPECT_EQ(host_.handlerCount(), 1u);
        HeadlessEditor reference(state());
        const IRect all =
            IRect::fromSize(0, 0, reference.editor->width(), reference.editor->height());
        runUntilShown(reference.editor->frameBuffer(), all);
    }

    void TearDown() override {
        if (view_ != nullptr) host_.removeView(view_);
        if (attached_) {
            EXPECT_EQ(host_.timerCount(), 0u);
            EXPECT_EQ(host_.handlerCount(), 0u);
        }
        EmbeddedEditorTest::TearDown();
    }

    // One turn of the host's run loop, with audio once activated.
    void turn() override {
        std::vector<float> left, right;
        if (active_) host_.process(kTickFrames, {}, {}, nullptr, left, right);
        host_.runLoopOnce(true);
    }
    std::string state() override {
        std::string text;
        EXPECT_TRUE(host_.saveState(text));
        return text;
    }
    void activate() { active_ = host_.activate(kRate); }

    Vst3TestHost host_;
    v3_plugin_view** view_ = nullptr;
    bool attached_ = false;
    bool active_ = false;
};

TEST_F(Vst3Gui, ShowsTheHeadlessEditorsPicture) {
    HeadlessEditor reference(state());
    EXPECT_EQ(width_, static_cast<unsigned>(reference.editor->width()));
    EXPECT_EQ(height_, static_cast<unsigned>(reference.editor->height()));
    const golden::Comparison c = golden::compare(screenshot(), reference.editor->frameBuffer(), 0);
    EXPECT_TRUE(c.sizeMatches);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(Vst3Gui, AClickOnAGridCellChangesThePatternAndThePicture) {
    activate();
    ASSERT_TRUE(active_);
    clickAGateCellAndCheckThePatternAndThePicture(3);
}

TEST_F(Vst3Gui, AWheelTurnOnAKnobReachesTheHostAsOneEdit) {
    HeadlessEditor reference(state());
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
