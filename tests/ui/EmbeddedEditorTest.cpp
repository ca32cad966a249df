/*
 * Shows a plug-in's editor inside a real X window and checks its pixels against a headless editor
 * loaded with the same state. A suite shares one virtual display, while each test opens its own
 * connection and parent window. Waiting is done by turning the host until a condition holds, since
 * clicks and redraws arrive some turns later. Input comes from the xdotool program, pictures come
 * from screen captures, and the pattern is read back through the saved state.
 */
#include "EmbeddedEditorTest.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "GridCells.h"

// After the editor's headers: Xlib defines macros such as None.
#include <X11/Xlib.h>

HeadlessEditor::HeadlessEditor(const std::string& state) {
    installCorvaneEditor(plugin);
    plugin.parameterReset();
    std::string reason;
    EXPECT_TRUE(plugin.loadState(state, reason)) << reason;
    editor = createEditor(plugin, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
    // The records must be delivered before the drawing below, because tests read the frame buffer
    // as this one draw leaves it.
    plugin.idleCallback();
    editor->draw();
}

IRect HeadlessEditor::rectOfParameter(int index) const {
    for (int i = 0; i < editor->controlCount(); ++i)
        if (editor->control(i)->paramIdx() == index) return editor->control(i)->rect();
    return {};
}

VirtualDisplay* EmbeddedEditorTest::display_ = nullptr;
Display* EmbeddedEditorTest::keepAlive_ = nullptr;

void EmbeddedEditorTest::SetUpTestSuite() {
    display_ = new VirtualDisplay(1280, 1024);
    // Xvfb resets when its last client leaves and refuses connections
    // meanwhile: one connection stays open from test to test.
    if (display_->running()) keepAlive_ = XOpenDisplay(display_->name().c_str());
}

// The connection closes before its server is deleted. Both pointers return to null because they
// are shared by every fixture derived from this class, whose suites may run one after another in
// the same process.
void EmbeddedEditorTest::TearDownTestSuite() {
    if (keepAlive_ != nullptr) XCloseDisplay(keepAlive_);
    keepAlive_ = nullptr;
    delete display_;
    display_ = nullptr;
}

void EmbeddedEditorTest::SetUp() {
    ASSERT_TRUE(display_->running()) << display_->error();
    x_ = XOpenDisplay(display_->name().c_str());
    ASSERT_NE(x_, nullptr);
}

void EmbeddedEditorTest::TearDown() {
    // GoogleTest calls this even after a failed assertion in SetUp, so there may be no connection
    // to close.
    if (x_ == nullptr) return;
    if (parent_ != 0) XDestroyWindow(x_, parent_);
    XCloseDisplay(x_);
    x_ = nullptr;
    parent_ = 0;
}

void EmbeddedEditorTest::openParent(uint32_t width, uint32_t height) {
    width_ = width;
    height_ = height;
    parent_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, width, height, 0, 0, 0x00FF00);
    XMapWindow(x_, parent_);
    // Waits until the server has handled the requests, so the window exists before another
    // connection is given its id.
    XSync(x_, False);
}

void EmbeddedEditorTest::run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
        turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool EmbeddedEditorTest::runUntil(const std::function<bool()>& done) {
    // The limit is looked at between turns only, so a slow turn can overrun it. The condition is
    // tested first: if it already holds, the host isn't turned at all.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        run(1);
    }
    return true;
}

golden::Comparison EmbeddedEditorTest::runUntilShown(const ImageBuffer& reference,
                                                     const IRect& region) {
    golden::Comparison c;
    // The result is dropped on purpose: after a timeout the last comparison still tells the caller
    // how many pixels differ.
    runUntil([&] {
        c = golden::compare(crop(screenshot(), region), crop(reference, region), 0);
        return c.sizeMatches && c.differingPixels == 0;
    });
    return c;
}

std::pair<int, int> EmbeddedEditorTest::onScreen(double x, double y) const {
    int sx = 0, sy = 0;
    ::Window child = 0;
    // Fractions are cut off before translating, so a centre at 12.5 becomes pixel 12. Xlib
    // requires the child argument, though its value isn't used.
    XTranslateCoordinates(x_, parent_, DefaultRootWindow(x_), static_cast<int>(x),
                          static_cast<int>(y), &sx, &sy, &child);
    return {sx, sy};
}

void EmbeddedEditorTest::xdotool(const IRect& r, const std::string& action) {
    const auto [sx, sy] = onScreen(r.left + r.width() / 2.0, r.top + r.height() / 2.0);
    const std::string command = "DISPLAY=" + display_->name() + " xdotool mousemove " +
                                std::to_string(sx) + " " + std::to_string(sy) + " " + action;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

ImageBuffer EmbeddedEditorTest::screenshot() const {
    const auto [sx, sy] = onScreen(0, 0);
    // The size is the one openParent stored, so that call has to come first.
    return display_->capture(sx, sy, static_cast<int>(width_), static_cast<int>(height_));
}

ImageBuffer EmbeddedEditorTest::crop(const ImageBuffer& p, const IRect& r) {
    ImageBuffer out(r.width(), r.height());
    out.blend(p, r, 0, 0, out.bounds());
    return out;
}

Pattern EmbeddedEditorTest::currentPattern() {
    const std::string saved = state();
    // A second instrument loads the state, so reading the pattern leaves the one under test as it
    // was.
    Corvane copy;
    std::string reason;
    EXPECT_TRUE(copy.loadState(saved, reason)) << reason;
    return copy.sequencer().current();
}

void EmbeddedEditorTest::clickAGateCellAndCheckThePatternAndThePicture(int column) {
    HeadlessEditor reference(state());
    const Pattern before = currentPattern();
    // The cell drawn first, so that the click lands on a shown editor (a
    // cell's tag is its index + 1).
    const int tag = grid::kGateRow * grid::kColumns + column + 1;
    const IRect cell = reference.editor->getControlWithTag(tag)->rect();
    ASSERT_EQ(runUntilShown(reference.editor->frameBuffer(), cell).differingPixels, 0);
    xdotool(cell, "click 1");
    // A timeout isn't reported here; the expectation on the gate below then fails.
    runUntil([&] { return currentPattern().steps[column].gate != before.steps[column].gate; });
    const Pattern after = currentPattern();
    EXPECT_NE(after.steps[column].gate, before.steps[column].gate);
    for (int s = 0; s < 16; ++s) {
        if (s == column) continue;
        EXPECT_EQ(after.steps[s].gate, before.steps[s].gate) << "step " << s;
    }

    // A new headless editor is needed because the first was drawn from the state before the click.
    HeadlessEditor changed(state());
    // This variable shares its name with the namespace, yet grid::kCells still compiles: a name
    // before :: is looked up among namespaces and types only, ignoring variables.
    IRect grid;
    for (int t = 1; t <= grid::kCells; ++t)
        grid = grid.united(changed.editor->getControlWithTag(t)->rect());
    const golden::Comparison c = runUntilShown(changed.editor->frameBuffer(), grid);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}
