#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Corvane.h"
#include "GoldenImage.h"
#include "IGraphics.h"
#include "VirtualDisplay.h"

struct _XDisplay;

// The headless editor on an instrument of its own holding a saved state,
// after the instrument's idle call has posted its records (grid, step): the
// picture an embedded editor holding the same state must show.
struct HeadlessEditor {
    Corvane plugin;
    std::unique_ptr<IGraphics> editor;
    explicit HeadlessEditor(const std::string& state);
    // The rectangle of the control bound to the parameter; empty when none is.
    IRect rectOfParameter(int index) const;
};

// A plug-in's editor embedded in a window of a test host on a private X
// server, the way each plug-in format hands a host's window to the editor.
// This part owns the server (kept from test to test), the host's parent
// window and what the tests read from and do to the screen; the format's
// fixture derives from it, makes the editor through its own interface and
// says what one turn of its host does.
class EmbeddedEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Connects to the private server (a failed assertion when it did not start).
    void SetUp() override;
    // Destroys the parent window and disconnects.
    void TearDown() override;

    // One turn of the host: audio when it is active, its main-thread work,
    // the editor's timers.
    virtual void turn() = 0;
    // The instrument's state as the host saves it.
    virtual std::string state() = 0;

    // The host's window for the editor, `width` x `height`, mapped on the screen.
    void openParent(uint32_t width, uint32_t height);
    unsigned long parent() const { return parent_; }

    // Turns the host `ticks` times, 20 ms apart.
    void run(int ticks);
    // Turns the host until done() holds (the click, the picture, the gesture
    // has arrived), at most 20 s; returns done() at the end.
    bool runUntil(const std::function<bool()>& done);
    // Turns the host until the screen's region shows the reference's; the
    // last comparison.
    golden::Comparison runUntilShown(const ImageBuffer& reference, const IRect& region);

    // Where the editor's point (x, y) lies on the screen.
    std::pair<int, int> onScreen(double x, double y) const;
    // Moves the pointer to the rectangle's centre and runs the xdotool action there.
    void xdotool(const IRect& r, const std::string& action);
    // The parent window's pixels as the screen shows them.
    ImageBuffer screenshot() const;
    static ImageBuffer crop(const ImageBuffer& p, const IRect& r);
    // The pattern the instrument holds, read back through its saved state.
    Pattern currentPattern();

    // Clicks step `column`'s gate cell once it shows: the instrument's
    // pattern changes that gate alone, and the grid then shows what a
    // headless editor shows for the changed pattern (the step lamps above it
    // follow the playing sequencer and are left out).
    void clickAGateCellAndCheckThePatternAndThePicture(int column);

    static VirtualDisplay* display_;
    uint32_t width_ = 0, height_ = 0;

private:
    static _XDisplay* keepAlive_;
    _XDisplay* x_ = nullptr;
    unsigned long parent_ = 0;
};
