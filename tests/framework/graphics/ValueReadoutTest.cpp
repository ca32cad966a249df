#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "IBKnobControl.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "IFont.h"
#include "IValueReadoutControl.h"
#include "TestEditor.h"
#include "TextRasterizer.h"

using namespace testing_editor;
using namespace std::chrono_literals;

namespace {

const IMouseMod kNone{};
const IMouseMod kLeft{true, false, false, false, false};
const std::filesystem::path kFontFile =
    std::filesystem::path(CORVANE_TEST_RESOURCE_DIR) / "Roboto-Regular.ttf";

// Pixels of an image with any ink.
int inkedPixels(const ImageBuffer& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y)[3] > 0;
    return n;
}

TEST(TextRasterizer, LongerTextIsWiderAndEveryLineHasTheSameHeight) {
    const IFont font("Roboto", kFontFile);
    const TextRasterizer small(font, 12.0);
    const TextRasterizer large(font, 24.0);
    EXPECT_EQ(small.measure(""), 0);
    EXPECT_LT(small.measure("1"), small.measure("1300"));
    EXPECT_LT(small.measure("1300"), small.measure("Cut off 1300 Hz"));
    EXPECT_NEAR(large.measure("Cut off 1300 Hz"), 2 * small.measure("Cut off 1300 Hz"), 6);
    EXPECT_GE(small.lineHeight(), 12);
    EXPECT_GT(large.lineHeight(), small.lineHeight());

    const ImageBuffer text = small.render("Tempo 123 bpm", 255, 255, 255);
    EXPECT_EQ(text.width(), small.measure("Tempo 123 bpm"));
    EXPECT_EQ(text.height(), small.lineHeight());
    EXPECT_GT(inkedPixels(text), 80);
    // Premultiplied: no channel exceeds the coverage.
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            EXPECT_LE(text.pixel(x, y)[0], text.pixel(x, y)[3]);
    // A blank keeps its advance but leaves no ink.
    EXPECT_GT(small.measure(" "), 0);
    EXPECT_EQ(inkedPixels(small.render("   ", 255, 255, 255)), 0);
}

TEST(TextRasterizer, MalformedUtf8AndMissingGlyphsStillGiveALine) {
    const IFont font("Roboto", kFontFile);
    const TextRasterizer r(font, 14.0);
    for (const std::string text : {"\xC3",
                                   "a\xFF"
                                   "b",
                                   "\xE2\x82", "5 \xC2\xB5s", "\xF0\x9F\x8E\xB9"}) {
        const ImageBuffer image = r.render(text, 0, 0, 0);
        EXPECT_EQ(image.height(), r.lineHeight()) << text;
        EXPECT_EQ(image.width(), r.measure(text)) << text;
    }
}

TEST(ValueReadout, TextIsNameValueAndUnitAsTheParameterShowsIt) {
    ProbePlugin plugin;
    EXPECT_EQ(IValueReadoutControl::readoutText(*plugin.param(2)), "Level 25 %");
    plugin.setParameterFromUser(2, 71.6);
    EXPECT_EQ(IValueReadoutControl::readoutText(*plugin.param(2)), "Level 72 %");
    EXPECT_EQ(IValueReadoutControl::readoutText(*plugin.param(3)), "Fine 0.5"); // no unit
    EXPECT_EQ(IValueReadoutControl::readoutText(*plugin.param(1)), "B on");
}

// An editor of 400 x 300 with a knob on "Level" at (150, 100), a switch on
// parameter 0 beside it, and the readout on top.
struct Readout : ::testing::Test {
    ProbePlugin plugin;
    IGraphics g{&plugin, 400, 300};
    IFont font{"Roboto", kFontFile};
    IBKnobControl* knob = nullptr;
    IBSwitchControl* toggle = nullptr;
    IValueReadoutControl* readout = nullptr;
    IGraphics::Clock::time_point t0{};

    void SetUp() override {
        g.attach(std::make_unique<IBitmapControl>(0, 0, solidFrames(400, 300, 1, false)));
        knob = g.attach(
            std::make_unique<IBKnobControl>(150, 100, solidFrames(50, 50, 101, false), 2, 1.0));
        toggle =
            g.attach(std::make_unique<IBSwitchControl>(250, 100, solidFrames(20, 10, 2, true), 0));
        readout = IValueReadoutControl::attachTo(g, font);
        ASSERT_NE(readout, nullptr);
        g.syncControlsFromParameters();
        g.draw();
    }
    void moveTo(double x, double y) { g.onMouseMove(x, y, kNone); }
    void tick(std::chrono::milliseconds at) { g.onIdle(t0 + at); }
    // The box keeps off the knob and away from the pointer, inside the editor.
    void expectClear() {
        const IRect box = readout->box();
        EXPECT_FALSE(box.intersects(knob->rect()));
        EXPECT_EQ(box.intersection(g.bounds()), box);
        EXPECT_FALSE(box.contains(g.mouseX(), g.mouseY()));
    }
};

TEST_F(Readout, HoveringAValueControlShowsItsValueAndASwitchShowsNothing) {
    EXPECT_FALSE(readout->visible());
    moveTo(175, 125);
    ASSERT_TRUE(readout->visible());
    EXPECT_EQ(readout->target(), knob);
    EXPECT_EQ(readout->text(), "Level 25 %");
    expectClear();
    EXPECT_TRUE(readout->ignoresMouse());
    EXPECT_EQ(g.hitTest(175, 125), knob);
    // Pointing at the box's place hits what lies below it, not the readout.
    const IRect box = readout->box();
    EXPECT_NE(g.hitTest(box.left + 1, box.top + 1), readout);
    EXPECT_TRUE(plugin.changes.empty()); // showing edits nothing

    // Moving straight onto a switch hides it at once only if the box were in the way;
    // otherwise it lingers and goes after the delay.
    moveTo(255, 105);
    EXPECT_EQ(g.mouseOverControl(), toggle);
    EXPECT_FALSE(readout->box().contains(255, 105));
}

TEST_F(Readout, ItGoesAwayAfterTheDelayOnceThePointerHasLeftAndComingBackKeepsIt) {
    moveTo(175, 125);
    ASSERT_TRUE(readout->visible());
    tick(0ms);
    tick(2000ms); // still over the knob: no countdown
    EXPECT_TRUE(readout->visible());

    moveTo(20, 280); // over the background
    tick(2020ms);    // the countdown starts at this tick
    tick(2400ms);
    EXPECT_TRUE(readout->visible());
    moveTo(160, 110); // back on the knob before the delay ran out
    tick(2700ms);
    EXPECT_TRUE(readout->visible());

    g.onMouseOut();
    tick(2720ms);
    tick(3300ms);
    EXPECT_TRUE(readout->visible()); // 580 ms of the 600
    tick(3320ms);
    EXPECT_FALSE(readout->visible());
    EXPECT_EQ(readout->box(), IRect{});
    EXPECT_TRUE(readout->text().empty());
}

TEST_F(Readout, DraggingFollowsTheValueOutsideTheControlAndKeepsClearOfThePointer) {
    g.onMouseDown(175, 125, kLeft);
    EXPECT_EQ(readout->text(), "Level 25 %");
    // Gearing 1 on a 50-pixel strip: 50 pixels travel the whole range.
    for (int y = 124; y >= 40; --y) {
        g.onMouseMove(175, y, kLeft);
        SCOPED_TRACE(y);
        ASSERT_TRUE(readout->visible());
        expectClear();
    }
    EXPECT_EQ(plugin.param(2)->value(), 100.0);
    EXPECT_EQ(readout->text(), "Level 100 %");
    tick(0ms);
    tick(5000ms); // the pointer is off the knob, but the drag goes on
    EXPECT_TRUE(readout->visible());
    g.onMouseUp(175, 40, kLeft);
    tick(5020ms);
    tick(5620ms);
    EXPECT_FALSE(readout->visible());
}

TEST_F(Readout, TheWheelShowsTheNewValueAtOnce) {
    g.onMouseWheel(175, 125, kNone, 3.0);
    ASSERT_TRUE(readout->visible());
    EXPECT_EQ(readout->text(), "Level 28 %");
    // A change from elsewhere shows on the next tick.
    plugin.setParameterFromUser(2, 40);
    tick(0ms);
    EXPECT_EQ(readout->text(), "Level 40 %");
}

struct Corner {
    int x, y;
};

class ReadoutPlacement : public ::testing::TestWithParam<Corner> {};

// Knobs hard against each edge and corner of a small editor still get a box
// that stays inside and off the knob and the pointer, wherever the pointer is on it.
TEST_P(ReadoutPlacement, TheBoxNeverCoversTheKnobOrThePointer) {
    ProbePlugin plugin;
    IGraphics g{&plugin, 240, 140};
    const IFont font{"Roboto", kFontFile};
    auto* knob = g.attach(std::make_unique<IBKnobControl>(GetParam().x, GetParam().y,
                                                          solidFrames(60, 60, 11, false), 2));
    auto* readout = IValueReadoutControl::attachTo(g, font);
    for (int dy = 0; dy < 60; dy += 7)
        for (int dx = 0; dx < 60; dx += 7) {
            const double px = knob->rect().left + dx + 0.5, py = knob->rect().top + dy + 0.5;
            g.onMouseMove(px, py, kNone);
            SCOPED_TRACE(std::to_string(px) + "," + std::to_string(py));
            ASSERT_TRUE(readout->visible());
            const IRect box = readout->box();
            EXPECT_FALSE(box.intersects(knob->rect()));
            EXPECT_EQ(box.intersection(g.bounds()), box);
            EXPECT_FALSE(box.contains(px, py));
        }
}

INSTANTIATE_TEST_SUITE_P(EdgesAndCorners, ReadoutPlacement,
                         ::testing::Values(Corner{0, 0}, Corner{90, 0}, Corner{180, 0},
                                           Corner{0, 40}, Corner{180, 40}, Corner{0, 80},
                                           Corner{90, 80}, Corner{180, 80}),
                         [](const ::testing::TestParamInfo<Corner>& info) {
                             return "At" + std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

TEST_F(Readout, RepaintingOnlyWhatChangedEqualsAFullRenderWhileShownAndAfterHiding) {
    auto full = [&] {
        g.markAllDirty();
        g.draw();
        return g.frameBuffer();
    };
    const ImageBuffer before = full();
    auto expectIncrementalEqualsFull = [&] {
        g.draw();
        const ImageBuffer incremental = g.frameBuffer();
        EXPECT_EQ(incremental.bytes(), full().bytes());
    };
    moveTo(175, 125);
    expectIncrementalEqualsFull();
    EXPECT_NE(g.frameBuffer().bytes(), before.bytes()); // the box is on screen
    const IRect box = readout->box();
    g.onMouseWheel(175, 125, kNone, 80.0); // "Level 100 %": wider text
    EXPECT_NE(readout->box(), box);
    expectIncrementalEqualsFull();
    g.onMouseOut();
    tick(0ms);
    tick(1000ms);
    ASSERT_FALSE(readout->visible());
    g.draw();
    // Gone again: only the knob's new frame differs from before.
    const ImageBuffer& after = g.frameBuffer();
    int changedOutsideKnob = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changedOutsideKnob += !knob->rect().contains(x, y) &&
                                  std::memcmp(after.pixel(x, y), before.pixel(x, y), 4) != 0;
    EXPECT_EQ(changedOutsideKnob, 0);
}

} // namespace
