/*
 * Runs the editor in a wxWidgets frame on a virtual display, sends it input through xdotool and
 * compares the captured screen with the editor's frame buffer. The display and the toolkit start
 * once for the suite, while each test gets its own plug-in, frame and event loop. No main loop
 * runs, so nothing is delivered or painted unless a test pumps events, and each step is sent first
 * and then pumped for until its effect appears. The tests cover painting, clicks, timers, scaling,
 * the native menu, hovering and a failed load.
 */
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "EditorPanel.h"
#include "GoldenImage.h"
#include "IValueReadoutControl.h"
#include "SenderRecord.h"
#include "SyncMode.h"
#include "VirtualDisplay.h"

namespace {

// The editor in a real wxWidgets window on a private X server; input comes
// from xdotool like a user's, and the screen is read back from the server.
class EditorWindow : public ::testing::Test {
protected:
    // The display has to come first, because the toolkit connects to whatever DISPLAY names when
    // it starts. If the display fails, wxStarted_ stays false and SetUp reports the reason.
    static void SetUpTestSuite() {
        display_ = new VirtualDisplay(2048, 1536);
        if (!display_->running()) return;
        // Keeps GTK on X11 even when the tests are run from a Wayland session.
        setenv("GDK_BACKEND", "x11", 1);
        // Turns off the accessibility bridge, which would look for a session bus.
        setenv("NO_AT_BRIDGE", "1", 1);
        // wxWidgets takes ownership of the application object and deletes it in wxEntryCleanup.
        wxApp::SetInstance(new wxApp());
        // Static, so the arguments stay valid for as long as the toolkit may refer to them.
        static int argc = 1;
        static char name[] = "test_ui_window";
        static char* argv[] = {name, nullptr};
        wxStarted_ = wxEntryStart(argc, argv);
        // wxEntryStart only initialises the library, so OnInit has to be called by hand.
        if (wxStarted_) wxTheApp->OnInit();
    }

    static void TearDownTestSuite() {
        // The toolkit must let go of its connection before the X server behind it is stopped.
        if (wxStarted_) wxEntryCleanup();
        wxStarted_ = false;
        delete display_;
        display_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(display_->running()) << display_->error();
        ASSERT_TRUE(wxStarted_) << "wxWidgets could not start on " << display_->name();
        loop_ = std::make_unique<wxGUIEventLoop>();
        // Makes this loop the active one although it is never run; the tests dispatch its events
        // themselves.
        activator_ = std::make_unique<wxEventLoopActivator>(loop_.get());
        installCorvaneEditor(plugin_);
        plugin_.parameterReset();
        frame_ = new wxFrame(nullptr, wxID_ANY, "Corvane", wxPoint(0, 0));
        panel_ = new EditorPanel(frame_, plugin_, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
        ASSERT_NE(panel_->graphics(), nullptr) << panel_->loadError();
        // Sizes the frame's inside to the panel's wish, so the editor starts at scale 1.
        frame_->SetClientSize(panel_->GetBestSize());
        frame_->Show();
        // Showing a window takes effect only as events are handled, so this waits before asking
        // for the first drawing.
        ASSERT_TRUE(pumpUntil([&] { return panel_->IsShownOnScreen(); }));
        panel_->drawNow();
        ASSERT_TRUE(pumpUntilShown()) << "the first paint did not reach the screen";
    }

    void TearDown() override {
        if (frame_ != nullptr) frame_->Destroy();
        // Destroy only schedules the frame for deletion. Pumping lets that happen while the loop
        // is still active and plugin_, which the panel was built on, still exists.
        pumpFor(50);
        // The activator refers to the loop and so goes first.
        activator_.reset();
        loop_.reset();
    }

    // One round: waiting window events, then events queued inside the program, then idle work,
    // which includes deleting destroyed windows.
    void pumpOnce() {
        while (loop_->Pending())
            loop_->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    void pumpFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pumpOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Calls the condition again after every round, so it should be cheap and free of side effects.
    // The 2 ms sleep leaves processor time to the X server and xdotool.
    bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pumpOnce();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look, for a condition that became true during the final sleep.
        return done();
    }
    // Pumps until the editor has drawn everything that changed and the screen
    // shows its frame buffer (the frame timer has repainted), at most 20 s.
    bool pumpUntilShown() {
        return pumpUntil(
            [&] {
                // Checked first because it is cheap; a screenshot copies the whole panel from the
                // server.
                if (panel_->graphics()->isDirty()) return false;
                const golden::Comparison c =
                    golden::compare(screenshot(), panel_->graphics()->frameBuffer(), 2);
                // Works only at scale 1: the frame buffer keeps the unscaled size, so after a
                // resize the sizes no longer match. The resizer test samples single points
                // instead.
                return c.sizeMatches && c.differingPixels == 0;
            },
            20000);
    }
    // Pumps until every X event sent so far has reached the editor: a
    // pointer nudge sent after them arrives after them.
    void pumpUntilEarlierEventsArrived() {
        // The position is read before the nudge is sent, so the change cannot be missed.
        const double x = panel_->graphics()->mouseX();
        xdotool("mousemove_relative -- 1 0");
        pumpUntil([&] { return panel_->graphics()->mouseX() != x; }, 20000);
    }

    // Screen position of an editor point at the current scale.
    wxPoint onScreen(double x, double y) const {
        const double s = panel_->graphics()->scale();
        // Coordinates are cut to whole pixels after scaling: the "Stop" button's centre (361, 811)
        // at scale 1.05 becomes (379, 851) inside the panel.
        return panel_->ClientToScreen(wxPoint(int(x * s), int(y * s)));
    }
    wxPoint centreOf(int tag) const {
        const IRect r = panel_->graphics()->getControlWithTag(tag)->rect();
        return onScreen(r.left + r.width() / 2.0, r.top + r.height() / 2.0);
    }
    static void xdotool(const std::string& args) {
        const std::string command = "xdotool " + args;
        // A fatal failure leaves only this helper, not the test that called it, so the caller
        // carries on and may then wait for its full timeout.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void clickAt(const wxPoint& p) {
        // Move and click go out in one xdotool run, so the click lands where the move ended.
        xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    }

    // The editor as it is on screen, and an editor region of it.
    ImageBuffer screenshot() const {
        // The picture is taken from the root window, so anything lying over the panel is captured
        // too. The panel has to be uncovered for a comparison to mean anything.
        const wxPoint origin = panel_->ClientToScreen(wxPoint(0, 0));
        const wxSize size = panel_->GetClientSize();
        return display_->capture(origin.x, origin.y, size.x, size.y);
    }
    // The rectangle is used as pixel coordinates of the picture, so editor rectangles fit only at
    // scale 1.
    static ImageBuffer crop(const ImageBuffer& p, const IRect& r) {
        ImageBuffer out(r.width(), r.height());
        out.blend(p, r, 0, 0, out.bounds());
        return out;
    }
    double param(int index) const { return plugin_.param(index)->value(); }

    static VirtualDisplay* display_;
    static bool wxStarted_;
    // The loop is declared before its activator, so the activator is destroyed first even without
    // TearDown.
    std::unique_ptr<wxGUIEventLoop> loop_;
    std::unique_ptr<wxEventLoopActivator> activator_;
    Corvane plugin_;
    // wxWidgets owns the frame, and the frame owns the panel as its child, so neither is deleted
    // here.
    wxFrame* frame_ = nullptr;
    EditorPanel* panel_ = nullptr;
};

VirtualDisplay* EditorWindow::display_ = nullptr;
bool EditorWindow::wxStarted_ = false;

// An independent headless render of a freshly opened editor.
ImageBuffer headlessDefault() {
    // Declared before the editor, so the plug-in outlives it. The frame buffer is returned as a
    // copy and survives both.
    Corvane plugin;
    installCorvaneEditor(plugin);
    plugin.parameterReset();
    auto editor = createEditor(plugin, ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
    editor->draw();
    return editor->frameBuffer();
}

TEST_F(EditorWindow, TheWindowShowsExactlyTheHeadlessRender) {
    EXPECT_EQ(panel_->GetClientSize(), wxSize(1130, 840));
    const golden::Comparison c = golden::compare(screenshot(), headlessDefault(), 2);
    ASSERT_TRUE(c.sizeMatches);
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

TEST_F(EditorWindow, IdleTimerDeliversRecordsAndClicksEditParametersAndPixels) {
    IGraphics& g = *panel_->graphics();
    // A grid record posted as the audio side would: the 20 ms timer delivers it.
    ASSERT_TRUE(plugin_.gridSender.post(makeGridRecord(1, plugin_.sequencer().patternToGrid())));
    // Both cells are in column 7. Row 12 is cell 199 with tag 200 and parameter 215; row 4 is cell
    // 71 with tag 72 and parameter 87.
    const int litCell = 12 * 16 + 7, darkCell = 4 * 16 + 7;
    ASSERT_TRUE(pumpUntil([&] { return g.getControlWithTag(litCell + 1)->value() == 1.0; }));
    ASSERT_TRUE(pumpUntilShown());
    const IRect cellRect = g.getControlWithTag(darkCell + 1)->rect();
    // Taken before the click, as the reference for how much the cell changes.
    const ImageBuffer darkBefore = crop(screenshot(), cellRect);

    clickAt(centreOf(darkCell + 1));
    ASSERT_TRUE(pumpUntil([&] { return param(16 + darkCell) == 1.0; }));
    // The lit cell in the same column goes out, since a step holds one key.
    EXPECT_EQ(param(16 + litCell), 0.0);
    // Rows count down from the top: row 12 is key 0, so row 4 is 12 - 4 = 8.
    EXPECT_EQ(plugin_.sequencer().current().steps[7].key, 8);
    pumpUntilShown(); // the frame timer repaints
    const ImageBuffer after = screenshot();
    // The cell has 32 x 22 = 704 pixels, so more than 100 changed ones mean a different frame and
    // not noise.
    EXPECT_GT(golden::compare(crop(after, cellRect), darkBefore, 8).differingPixels, 100);
    // The whole window must also match the frame buffer again, which would reveal a region left
    // unpainted.
    EXPECT_EQ(golden::compare(after, g.frameBuffer(), 2).differingPixels, 0);

    const IRect syncRect = g.getControlWithTag(322)->rect();
    const ImageBuffer syncBefore = crop(after, syncRect);
    clickAt(centreOf(322)); // "Key Sync"
    ASSERT_TRUE(pumpUntil([&] { return param(330) == 1.0; }));
    EXPECT_EQ(param(331), 0.0);
    EXPECT_EQ(plugin_.sequencer().syncMode, SyncMode::KeySync);
    pumpUntilShown();
    const ImageBuffer afterSync = screenshot();
    // A sync button has 102 x 42 = 4284 pixels, hence the higher threshold.
    EXPECT_GT(golden::compare(crop(afterSync, syncRect), syncBefore, 8).differingPixels, 500);
    EXPECT_GT(golden::compare(crop(afterSync, g.getControlWithTag(323)->rect()),
                              crop(after, g.getControlWithTag(323)->rect()), 8)
                  .differingPixels,
              500); // "Internal Sync" went dark
    EXPECT_EQ(golden::compare(afterSync, g.frameBuffer(), 2).differingPixels, 0);
}

TEST_F(EditorWindow, DraggingTheCornerResizerScalesTheWindowSmoothly) {
    const wxPoint grip = onScreen(1120, 830);
    xdotool("mousemove " + std::to_string(grip.x) + " " + std::to_string(grip.y) + " mousedown 1");
    // Waits until the press has arrived, so that the moves that follow belong to a drag.
    pumpUntil([&] { return panel_->graphics()->capturedControl() != nullptr; });
    EXPECT_EQ(panel_->graphics()->capturedControl(), panel_->graphics()->cornerResizer());
    // Two steps, as a hand would move.
    const auto moveTo = [&](int dx, int dy) {
        // Remembers the old position and then waits for it to change, so each step is handled
        // before the next one is sent.
        const double x = panel_->graphics()->mouseX();
        xdotool("mousemove " + std::to_string(grip.x + dx) + " " + std::to_string(grip.y + dy));
        pumpUntil([&] { return panel_->graphics()->mouseX() != x; });
    };
    moveTo(50, 20);
    moveTo(113, 42);
    xdotool("mouseup 1");
    // Asked for 1243 x 882: the smaller ratio, 1.05, wins.
    ASSERT_TRUE(pumpUntil([&] { return panel_->graphics()->scale() != 1.0; }));
    // The drag adds 113 and 42 to 1130 x 840. 1243 / 1130 is 1.1 and 882 / 840 is 1.05; at 1.05
    // the width is 1186.5, rounded up to 1187.
    pumpUntil([&] { return panel_->GetClientSize() == wxSize(1187, 882); });
    EXPECT_NEAR(panel_->graphics()->scale(), 1.05, 1e-9);
    EXPECT_EQ(panel_->GetClientSize(), wxSize(1187, 882));
    EXPECT_EQ(frame_->GetClientSize(), wxSize(1187, 882));
    // The scaled picture once painted: sample flat areas (panel, a black-key
    // band, the lit "Internal Sync" button) against the unscaled frame buffer.
    const ImageBuffer& unscaled = panel_->graphics()->frameBuffer();
    // Called with false while polling, so early mismatches stay quiet, and once with true to
    // report the final state.
    const auto scaledSamplesMatch = [&](bool report) {
        const ImageBuffer shot = screenshot();
        bool match = true;
        for (const auto& [x, y] :
             {std::pair{1060, 600}, std::pair{280, 505}, std::pair{630, 800}}) {
            // The same point is looked up in both pictures: (1060, 600) in the frame buffer is
            // (1113, 630) on screen. The allowance of 24 leaves room for smoothing by the scaling.
            const uint8_t* a = shot.pixel(int(x * 1.05), int(y * 1.05));
            const uint8_t* e = unscaled.pixel(x, y);
            // Compares red, green and blue and leaves alpha out.
            for (int k = 0; k < 3; ++k) {
                match = match && std::abs(int(a[k]) - int(e[k])) <= 24;
                if (report) {
                    EXPECT_NEAR(a[k], e[k], 24) << x << "," << y;
                }
            }
        }
        return match;
    };
    pumpUntil([&] { return scaledSamplesMatch(false); }, 20000);
    scaledSamplesMatch(true);
    // Clicks land on the same controls at the new scale.
    clickAt(centreOf(319)); // "Stop"
    ASSERT_TRUE(pumpUntil([&] { return param(328) == 1.0; }));
    EXPECT_EQ(plugin_.sequencer().syncMode, SyncMode::Stop);
}

TEST_F(EditorWindow, ADoubleClickOnAnAccentCellTogglesItTwice) {
    // Row 15, column 2: cell 242, tag 243, parameter 258.
    const int accent = 15 * 16 + 2;
    int edits = 0;
    // Counts only edits of this one parameter, so other controls cannot change the result.
    panel_->graphics()->setEditListener([&](int p, double) { edits += p == 16 + accent; });
    const wxPoint c = centreOf(accent + 1);
    // At 60 ms apart the two presses count as a double click, and the second one must toggle the
    // cell just as a plain press does.
    xdotool("mousemove " + std::to_string(c.x) + " " + std::to_string(c.y) +
            " click --repeat 2 --delay 60 1");
    pumpUntil([&] { return edits >= 2; }, 20000);
    pumpUntilEarlierEventsArrived(); // a third press would have come by now
    // Exactly two edits, on and then off, which leaves the cell as it was.
    EXPECT_EQ(edits, 2);
    EXPECT_EQ(param(16 + accent), 0.0);
    EXPECT_FALSE(plugin_.sequencer().current().steps[2].accent);
}

// A cleared step is not all zero: its gate is on, so a step with the gate off counts as not
// cleared.
bool isCleared(const Pattern& p) {
    for (const Step& s : p.steps)
        if (s.key != 0 || s.octave != 0 || s.accent || s.slide || !s.gate) return false;
    return true;
}

TEST_F(EditorWindow, RightClickOnAPatternKeyOpensANativeMenu) {
    PatternSequencer& seq = plugin_.sequencer();
    seq.randomizePattern(4);
    // Without this check the wait further down could succeed before the menu had done anything.
    ASSERT_FALSE(isCleared(seq.pattern(4)));
    // The menu runs its own loop inside the right press; the keys that choose
    // "Clear pattern" come from another thread once it is open.
    const int popupsBefore = display_->popupCount();
    // The thread stays away from the toolkit: popupCount opens its own X connection and the keys
    // go through xdotool. The earlier count is captured by value.
    std::thread chooser([popupsBefore] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (display_->popupCount() <= popupsBefore && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Down moves to the first item and Return picks it. The keys are sent even after a
        // timeout.
        EXPECT_EQ(std::system("xdotool key Down Return"), 0);
    });
    const wxPoint e = centreOf(309); // "E" in bank "Octav 2": pattern 4
    xdotool("mousemove " + std::to_string(e.x) + " " + std::to_string(e.y) + " click 3");
    // The 30 seconds exceed the chooser's 20, so its keys are sent before this gives up.
    const bool cleared = pumpUntil([&] { return isCleared(seq.pattern(4)); }, 30000);
    // Joined before the result is checked, because destroying a thread that is still joinable ends
    // the program.
    chooser.join();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(seq.currentPattern, 0); // the menu edits the store, it selects nothing
}

TEST_F(EditorWindow, PointingAtAKnobShowsItsValueUntilThePointerLeavesTheWindow) {
    IGraphics& g = *panel_->graphics();
    auto* readout = dynamic_cast<IValueReadoutControl*>(g.control(g.controlCount() - 1));
    ASSERT_NE(readout, nullptr);
    // Taken before the pointer reaches the knob, so it shows the background the box will cover.
    const ImageBuffer before = screenshot();
    // The centre of the 175-pixel "Tempo" knob at (35, 130).
    const wxPoint tempo = onScreen(122, 217);
    // A bare move, no button: the window must pass it on as hover.
    xdotool("mousemove " + std::to_string(tempo.x) + " " + std::to_string(tempo.y));
    ASSERT_TRUE(pumpUntil([&] { return readout->visible(); }));
    EXPECT_EQ(readout->text(), "Tempo 120 bpm");
    xdotool("click 4"); // wheel up one notch
    ASSERT_TRUE(pumpUntil([&] { return readout->text() == "Tempo 123 bpm"; }));
    pumpUntilShown();
    // Copied while the readout is visible, because the same area is compared again after it has
    // gone.
    const IRect box = readout->box();
    const ImageBuffer shown = screenshot();
    EXPECT_GT(golden::compare(crop(shown, box), crop(before, box), 8).differingPixels, 100);
    EXPECT_EQ(golden::compare(shown, g.frameBuffer(), 2).differingPixels, 0);

    // Out of the window: gone a moment later, the background back in its place.
    const wxPoint outside = panel_->ClientToScreen(wxPoint(0, 0)) + wxPoint(1300, 900);
    xdotool("mousemove " + std::to_string(outside.x) + " " + std::to_string(outside.y));
    // Hiding depends on a timer and on the pointer leaving, so this has to keep pumping.
    ASSERT_TRUE(pumpUntil([&] { return !readout->visible(); }, 20000));
    pumpUntilShown();
    // Only the box area is compared, and it must match the first picture again.
    EXPECT_EQ(golden::compare(crop(screenshot(), box), crop(before, box), 2).differingPixels, 0);
}

TEST_F(EditorWindow, AMissingResourceShowsItsNameInsteadOfABlankWindow) {
    Corvane other;
    installCorvaneEditor(other);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Broken", wxPoint(0, 0));
    auto* broken = new EditorPanel(frame, other, ResourceLocator({"/nonexistent"}));
    // The panel catches the load error and keeps its text, so the constructor succeeds without an
    // editor.
    EXPECT_EQ(broken->graphics(), nullptr);
    EXPECT_NE(broken->loadError().find("Roboto-Regular.ttf"), std::string::npos)
        << broken->loadError();
    EXPECT_EQ(other.editor(), nullptr);
    // Both frames sit at (0, 0) and the capture reads the root window, so the fixture's frame must
    // be out of the way.
    frame_->Hide();
    frame->SetClientSize(broken->GetBestSize());
    frame->Show();
    pumpUntil([&] { return broken->IsShownOnScreen(); });
    // Counts pixels whose red value is above 128, which is enough to tell drawn text from a dark
    // empty panel.
    const auto bright = [&] { // pixels of the message text
        const wxPoint origin = broken->ClientToScreen(wxPoint(0, 0));
        const wxSize size = broken->GetClientSize();
        const ImageBuffer shot = display_->capture(origin.x, origin.y, size.x, size.y);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixel(x, y)[0] > 128;
        return n;
    };
    pumpUntil([&] { return bright() > 50; }, 20000);
    EXPECT_GT(bright(), 50);
    // The idle timer keeps draining the plug-in's channels without an editor.
    ASSERT_TRUE(other.stepSender.post(makeValueRecord(289, 3)));
    // Nothing here reads the channel, so it can only become empty through the panel's own timer.
    EXPECT_TRUE(pumpUntil([&] { return other.stepSender.pending() == 0; }));
    frame->Destroy();
}

} // namespace
