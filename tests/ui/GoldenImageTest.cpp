/*
 * Renders the whole editor in a known state and holds the picture against a committed reference
 * PNG. Each golden test drives the fixture's editor, passes the frame buffer from a full redraw to
 * golden::check and expects the empty string that means equal. The last two tests use no reference
 * file: one sets a partial repaint against a full one, the other tries the comparison itself on
 * tiny images.
 */
#include "GoldenImage.h"
#include "CorvaneEditorFixture.h"
#include "IValueReadoutControl.h"
#include "OutputPeak.h"

namespace {

using GoldenImage = CorvaneEditor;

// Marking everything dirty first makes draw cover the whole frame. The result refers to the
// editor's own buffer, so a later draw changes what it shows.
const ImageBuffer& render(IGraphics& g) {
    g.markAllDirty();
    g.draw();
    return g.frameBuffer();
}

TEST_F(GoldenImage, DefaultStateAsTheEditorOpens) {
    const std::string problem = golden::check(render(*editor), "editor-default", CORVANE_GOLDEN_DIR,
                                              CORVANE_GOLDEN_OUTPUT_DIR);
    EXPECT_TRUE(problem.empty()) << problem;
}

TEST_F(GoldenImage, AfterPatternGridAndStepRecords) {
    // A randomized pattern 14 selected from the audio side, running at step 6.
    seq().randomizePattern(14);
    seq().currentPattern = 14;
    sendGrid(PatternSequencer::patternToGrid(seq().pattern(14)));
    sendValue(305, 14);
    sendValue(289, 6);
    // Patterns 3, 14 and 15 hold notes: the dots on D and D# of the bank on
    // show; the output peaks at 0.35 (-9 dBFS, 20 of the meter's 24 segments).
    sendValue(325, (1 << 3) | (1 << 14) | (1 << 15));
    const ValueRecord peak = makePeakRecord(326, 0.35);
    editor->deliverControlMessage(326, 0, static_cast<int>(peak.size()), peak.data());
    const std::string problem = golden::check(render(*editor), "editor-running", CORVANE_GOLDEN_DIR,
                                              CORVANE_GOLDEN_OUTPUT_DIR);
    EXPECT_TRUE(problem.empty()) << problem;
}

TEST_F(GoldenImage, ReadoutOfTheTempoKnobAfterOneWheelNotch) {
    editor->onMouseWheel(122, 217, IMouseMod{}, 1.0); // the Tempo knob: 120 -> 123 bpm
    // The readout is attached last, so it is found by the highest index.
    const auto* readout =
        dynamic_cast<const IValueReadoutControl*>(editor->control(editor->controlCount() - 1));
    ASSERT_NE(readout, nullptr);
    ASSERT_EQ(readout->text(), "Tempo 123 bpm");
    const std::string problem = golden::check(render(*editor), "editor-readout-tempo",
                                              CORVANE_GOLDEN_DIR, CORVANE_GOLDEN_OUTPUT_DIR);
    EXPECT_TRUE(problem.empty()) << problem;
}

TEST_F(GoldenImage, IncrementalRepaintEqualsAFullRender) {
    // Clears the opening picture's dirty state, so the next draw has just the three changes below
    // to repaint.
    editor->draw();
    click(cell(3, 2) + 1);
    click(322);
    editor->onMouseWheel(460, 80, IMouseMod{}, 20.0);
    editor->draw(); // only the dirty regions
    // Must be a copy: render draws into the same buffer, and a reference would compare the full
    // picture with itself.
    const ImageBuffer incremental = editor->frameBuffer();
    const golden::Comparison c = golden::compare(incremental, render(*editor), 0);
    EXPECT_TRUE(c.sizeMatches);
    EXPECT_EQ(c.differingPixels, 0);
}

TEST(GoldenCompare, FindsASinglePixelChangeBeyondTheTolerance) {
    ImageBuffer a(4, 4), b(4, 4);
    a.fill(a.bounds(), 10, 10, 10);
    // Off by 2 in one channel, within the tolerance of 3; the single pixel set to 40 below is off
    // by 30.
    b.fill(b.bounds(), 12, 10, 10);
    EXPECT_EQ(golden::compare(a, b, 3).differingPixels, 0);
    b.fill(IRect::fromSize(1, 2, 1, 1), 40, 10, 10);
    const golden::Comparison c = golden::compare(a, b, 3);
    EXPECT_EQ(c.differingPixels, 1);
    EXPECT_EQ(c.largestDifference, 30);
    EXPECT_FALSE(golden::compare(a, ImageBuffer(4, 5), 3).sizeMatches);
}

} // namespace
