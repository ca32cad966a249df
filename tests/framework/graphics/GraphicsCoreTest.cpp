/*
 * Runs the editor core with no window: controls are attached, changed, sent messages and drawn
 * into a frame buffer whose pixels and repainted rectangles are then checked. A user's edit goes
 * from a control through notify() to its plug-in parameter, and from there to the other controls
 * on that parameter; setValue() alone stays inside the control. The factory tests work from the
 * outside, running a layout function and attaching the finished editor to the plug-in. Several
 * tests call draw() first, so that isDirty() or the next draw() tells only of what came after.
 */
#include <gtest/gtest.h>

#include "EditorFactory.h"
#include "IBSwitchControl.h"
#include "IBitmapControl.h"
#include "ResourceError.h"
#include "TestEditor.h"

using namespace testing_editor;

namespace {

// Records the messages it receives.
class MessageProbe : public IBitmapControl {
public:
    using IBitmapControl::IBitmapControl;
    void onMessage(int msgId, int byteCount, const void* bytes) override {
        lastId = msgId;
        lastCount = byteCount;
        // An empty message gives -1 and its pointer is not read.
        lastFirst = byteCount > 0 ? static_cast<const uint8_t*>(bytes)[0] : -1;
        ++received;
    }
    int received = 0, lastId = -1, lastCount = -1, lastFirst = -1;
};

struct EditorCore : ::testing::Test {
    ProbePlugin plugin;
    IGraphics g{&plugin, 400, 300};
    IBitmap two = solidFrames(20, 10, 2, true);

    // Passes on what attach() returns: the control, owned by the editor, or null if the tag is
    // taken. A tag of -1 means untagged, and a param of -1 means bound to no parameter.
    IBSwitchControl* addSwitch(int x, int y, int param, int tag = -1,
                               const std::string& group = "") {
        return g.attach(std::make_unique<IBSwitchControl>(x, y, two, param), tag, group);
    }
};

TEST_F(EditorCore, ASecondControlWithATagInUseIsRefused) {
    IControl* first = addSwitch(0, 0, 0, 7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(addSwitch(50, 0, 1, 7), nullptr);
    EXPECT_EQ(g.controlCount(), 1);
    EXPECT_EQ(g.getControlWithTag(7), first);
    // Untagged controls never collide.
    EXPECT_NE(addSwitch(0, 50, 0), nullptr);
    EXPECT_NE(addSwitch(50, 50, 0), nullptr);
    EXPECT_EQ(g.controlCount(), 3);
    // -1 marks controls without a tag, and looking it up must not find one of them.
    EXPECT_EQ(g.getControlWithTag(-1), nullptr);
    EXPECT_EQ(g.getControlWithTag(8), nullptr);
}

TEST_F(EditorCore, GroupsAndAttachOrderAreKept) {
    IControl* a = addSwitch(0, 0, 0, 1, "Sequencer");
    IControl* b = addSwitch(30, 0, 0, 2);
    IControl* c = addSwitch(60, 0, 0, 3, "Sequencer");
    EXPECT_EQ(g.control(0), a);
    EXPECT_EQ(g.control(1), b);
    EXPECT_EQ(g.control(2), c);
    EXPECT_EQ(g.controlsInGroup("Sequencer"), (std::vector<IControl*>{a, c}));
    EXPECT_EQ(g.controlsInGroup(""), (std::vector<IControl*>{b}));
    EXPECT_EQ(c->group(), "Sequencer");
    EXPECT_EQ(c->tag(), 3);
}

TEST_F(EditorCore, SetValueAndRedrawNeverReachTheParameter) {
    IControl* s = addSwitch(0, 0, 0);
    g.draw();
    s->setValue(1.0);
    // setValue() marks nothing for repainting; a caller that wants the new value on screen has to
    // call redraw() as well.
    EXPECT_FALSE(g.isDirty());
    s->redraw();
    EXPECT_TRUE(g.isDirty());
    EXPECT_TRUE(plugin.changes.empty());
    EXPECT_EQ(plugin.param(0)->value(), 0.0);
}

TEST_F(EditorCore, NotifySendsAUserEditAndOtherControlsOfTheParameterFollow) {
    IControl* a = addSwitch(0, 0, 2);
    IControl* b = addSwitch(30, 0, 2);
    IControl* other = addSwitch(60, 0, 3);
    g.draw();
    // On a range of 0 to 100 this is 40.4, which snaps to 40 and reaches b as 0.40.
    a->setValue(0.404);
    a->notify();
    // The parameter snaps to its step of 1; the notifying control keeps its own value.
    ASSERT_EQ(plugin.changes.size(), 1u);
    EXPECT_EQ(plugin.changes[0], (ProbePlugin::Change{2, 40.0}));
    EXPECT_DOUBLE_EQ(a->value(), 0.404);
    EXPECT_DOUBLE_EQ(b->value(), 0.40);
    EXPECT_EQ(other->value(), 0.0);
    EXPECT_TRUE(g.isDirty());
    // A notify without a change still reaches the plug-in, and the edit listener hears it.
    std::vector<std::pair<int, double>> heard;
    g.setEditListener([&](int p, double v) { heard.push_back({p, v}); });
    a->notify();
    EXPECT_EQ(plugin.changes.size(), 2u);
    // The listener is given the control's own 0.404, not the snapped 0.40.
    EXPECT_EQ(heard, (std::vector<std::pair<int, double>>{{2, 0.404}}));
}

TEST_F(EditorCore, AParameterReachesExactlyItsOwnControls) {
    IControl* a = addSwitch(0, 0, 2, 1);
    IControl* other = addSwitch(30, 0, 3);
    IControl* unbound = addSwitch(60, 0, -1);
    // Refused for its tag (and destroyed): it must not be reached later.
    ASSERT_EQ(addSwitch(90, 0, 2, 1), nullptr);
    IControl* b = addSwitch(120, 0, 2);
    g.draw();
    // Setting the parameter directly tells neither the plug-in's callback nor the controls, so a
    // and b stay at 0 until they are updated.
    plugin.param(2)->set(70.0);
    g.updateControlsForParameter(2, a);
    EXPECT_EQ(a->value(), 0.0) << "the control excepted";
    EXPECT_DOUBLE_EQ(b->value(), 0.70);
    EXPECT_EQ(other->value(), 0.0);
    EXPECT_EQ(unbound->value(), 0.0);
    EXPECT_TRUE(g.isDirty());
    g.updateControlsForParameter(2);
    EXPECT_DOUBLE_EQ(a->value(), 0.70);
    // A parameter without controls, or none at all, changes nothing.
    g.draw();
    g.updateControlsForParameter(1);
    g.updateControlsForParameter(-1);
    // Far past the four parameters; an index out of range is ignored like -1.
    g.updateControlsForParameter(1000);
    EXPECT_FALSE(g.isDirty());
    EXPECT_TRUE(plugin.changes.empty());
}

TEST_F(EditorCore, UnboundControlsNotifyNobody) {
    IControl* s = addSwitch(0, 0, -1);
    s->setValue(1.0);
    s->notify();
    EXPECT_TRUE(plugin.changes.empty());
}

TEST_F(EditorCore, MessagesReachOnlyTheControlWithTheTag) {
    auto* probe = g.attach(std::make_unique<MessageProbe>(0, 0, two), 5);
    auto* other = g.attach(std::make_unique<MessageProbe>(0, 20, two), 6);
    const uint8_t bytes[3] = {42, 1, 2};
    g.deliverControlMessage(5, 0, 3, bytes);
    g.deliverControlMessage(9, 0, 3, bytes); // no such tag: dropped
    EXPECT_EQ(probe->received, 1);
    EXPECT_EQ(probe->lastId, 0);
    EXPECT_EQ(probe->lastCount, 3);
    EXPECT_EQ(probe->lastFirst, 42);
    EXPECT_EQ(other->received, 0);
}

TEST(EditorFactory, RunsTheLayoutOnceTakesParameterValuesSilentlyAndAttaches) {
    ProbePlugin plugin;
    // Set before the editor exists, so the factory has to fetch it: 75 of 100 shows as 0.75.
    plugin.param(2)->set(75.0);
    int layouts = 0;
    // The layout fills these pointers with controls the editor owns, so they must not be used once
    // the block below has ended.
    MessageProbe* probe = nullptr;
    IControl* level = nullptr;
    plugin.setLayoutFunction([&](IGraphics& g) {
        ++layouts;
        const IBitmap bitmap = solidFrames(10, 10, 101, false);
        level = g.attach(std::make_unique<IBitmapControl>(0, 0, bitmap, 2));
        probe = g.attach(std::make_unique<MessageProbe>(20, 0, bitmap, 1), 3);
    });
    {
        // The returned pointer owns the editor; its end at the close of the block is what detaches
        // it from the plug-in.
        auto editor = createEditor(plugin, ResourceLocator{});
        EXPECT_EQ(layouts, 1);
        EXPECT_EQ(editor->width(), 400);
        EXPECT_EQ(editor->height(), 300);
        EXPECT_EQ(editor->scale(), 1.0);
        EXPECT_EQ(editor->fps(), 60);
        EXPECT_DOUBLE_EQ(level->value(), 0.75);
        EXPECT_DOUBLE_EQ(probe->value(), 1.0); // "B" defaults to on
        EXPECT_TRUE(plugin.changes.empty());
        EXPECT_EQ(plugin.editor(), editor.get());
        const uint8_t byte = 9;
        plugin.sendControlMessage(3, 0, 1, &byte);
        EXPECT_EQ(probe->received, 1);
    }
    EXPECT_EQ(plugin.editor(), nullptr);
    const uint8_t byte = 9;
    plugin.sendControlMessage(3, 0, 1, &byte); // no editor: nothing happens
}

TEST(EditorFactory, AResourceErrorFromTheLayoutLeavesThePluginWithoutEditor) {
    ProbePlugin plugin;
    plugin.setLayoutFunction([](IGraphics& g) { g.loadBitmap("missing.png"); });
    try {
        // The result is dropped, since the call must throw; a plain return runs into FAIL.
        createEditor(plugin, ResourceLocator({"/nonexistent-folder"}));
        FAIL() << "expected a ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos) << e.what();
    }
    // A layout that fails half way must not leave the plug-in pointing at an editor that is gone.
    EXPECT_EQ(plugin.editor(), nullptr);
}

TEST_F(EditorCore, DrawCompositesInAttachOrderWithAlphaAndClearsTheDirtyRegion) {
    g.attach(std::make_unique<IBitmapControl>(0, 0, solidFrames(400, 300, 1, false)));
    // Frames of grey 10 and 20 at alpha 128 (premultiplied 5 and 10) over opaque grey 10,
    // which keeps 127/255 of itself: 5 + 5 and 10 + 5.
    IBitmap half = solidFrames(20, 10, 2, true, 128);
    IControl* top = g.attach(std::make_unique<IBSwitchControl>(100, 100, half, -1));
    const std::vector<IRect> drawn = g.draw();
    ASSERT_FALSE(drawn.empty());
    EXPECT_FALSE(g.isDirty());
    // Held by reference, so the later pixel checks see the second draw without fetching the buffer
    // again.
    const ImageBuffer& fb = g.frameBuffer();
    EXPECT_EQ(fb.pixel(5, 5)[0], 10);
    EXPECT_EQ(fb.pixel(105, 105)[0], 10);
    EXPECT_EQ(fb.pixel(105, 105)[3], 255);
    // The second frame shows once the value moves to 1; only that control is repainted.
    top->setValue(1.0);
    top->redraw();
    const std::vector<IRect> again = g.draw();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], top->rect());
    EXPECT_EQ(fb.pixel(105, 105)[0], 15);
    EXPECT_EQ(fb.pixel(99, 105)[0], 10); // outside the control: background only
}

TEST_F(EditorCore, DirtyRectanglesStayFewAndCoverEverythingMarked) {
    g.draw();
    g.markDirty(IRect::fromSize(10, 10, 5, 5));
    g.markDirty(IRect::fromSize(11, 11, 2, 2)); // inside the first
    EXPECT_EQ(g.draw().size(), 1u);
    std::vector<IRect> marked;
    // Square i starts at (3i, 2i) and is 2 wide, so one free column separates neighbours and no
    // two touch. That makes 100 separate marks, more than the 64 rectangles allowed, and forces
    // merging.
    for (int i = 0; i < 100; ++i)
        marked.push_back(IRect::fromSize(i * 3, i * 2, 2, 2));
    for (const IRect& r : marked)
        g.markDirty(r);
    const auto drawn = g.draw();
    EXPECT_LE(drawn.size(), 64u);
    for (const IRect& r : marked) {
        bool covered = false;
        // A mark counts as covered only if a single drawn rectangle holds all of it.
        for (const IRect& d : drawn)
            covered = covered || d.intersection(r) == r;
        EXPECT_TRUE(covered) << r.left << "," << r.top;
    }
}

} // namespace
