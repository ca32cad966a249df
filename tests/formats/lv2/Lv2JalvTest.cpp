// The LV2 editor in a real host: jalv.gtk3 on a private X server and a JACK
// server with the dummy driver. The editor's picture on screen is the
// headless editor's, and a click on a grid cell changes the pattern the
// instrument (the plug-in instance, not the editor) holds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "CorvaneLayout.h"
#include "CorvaneProcessor.h"
#include "EditorFactory.h"
#include "EditorTags.h"
#include "GoldenImage.h"
#include "JackServer.h"
#include "Lv2Ports.h"
#include "VirtualDisplay.h"

// After the editor's headers: Xlib defines macros such as None.
#include <X11/Xlib.h>

namespace {

// A window that goes while the tree is searched (jalv's toolkit makes and
// drops windows of its own) is no error of the test's: skipped, not fatal.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

constexpr int kGateRow = 17;
constexpr int kFrames = 256;

// The headless editor on the instrument driven as the LV2 plug-in drives it
// (the same processor, a second of silence), its records delivered.
struct HeadlessPlugin {
    CorvaneProcessor processor;
    std::unique_ptr<IGraphics> editor;
    HeadlessPlugin() {
        installCorvaneEditor(processor.plugin());
        processor.activate(48000.0);
        editor = createEditor(processor.plugin(), ResourceLocator({CORVANE_TEST_RESOURCE_DIR}));
        run(48000 / kFrames);
    }
    void run(int blocks) {
        std::vector<float> left(kFrames), right(kFrames);
        for (int i = 0; i < blocks; ++i) {
            processor.process(nullptr, 0, nullptr, left.data(), right.data(), kFrames);
            processor.serviceMainThread();
        }
        editor->draw();
    }
    void click(int tag) {
        const IRect r = editor->getControlWithTag(tag)->rect();
        const IMouseMod left{true, false, false, false, false};
        editor->onMouseDown(r.left + r.width() / 2.0, r.top + r.height() / 2.0, left);
        editor->onMouseUp(r.left + r.width() / 2.0, r.top + r.height() / 2.0, left);
        run(20);
    }
};

ImageBuffer crop(const ImageBuffer& p, const IRect& r) {
    ImageBuffer out(r.width(), r.height());
    out.blend(p, r, 0, 0, out.bounds());
    return out;
}

class Lv2Jalv : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // A plug-in built with AddressSanitizer needs its runtime loaded
        // first, which a host program built without it does not do. The
        // plug-in's code runs under the sanitizer in the lilv host's tests.
        GTEST_SKIP() << "jalv.gtk3 cannot load a plug-in built with AddressSanitizer";
#endif
        ASSERT_EQ(std::system("command -v jalv.gtk3 >/dev/null"), 0)
            << "jalv.gtk3 is missing (Debian package jalv, see scripts/setup)";
        display_ = std::make_unique<VirtualDisplay>(1600, 1200);
        ASSERT_TRUE(display_->running()) << display_->error();
        logs_ = std::filesystem::path(CORVANE_TEST_LOG_DIR);
        std::filesystem::create_directories(logs_);
        jack_ = std::make_unique<JackServer>(logs_);
        ASSERT_TRUE(jack_->start()) << "jackd -d dummy did not start";
        const std::string bundles = std::filesystem::path(CORVANE_LV2_BUNDLE).parent_path();
        jalv_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"jalv.gtk3", "--no-menu", "--jack-name", "corvane-jalv-test",
                                     CORVANE_LV2_URI},
            std::map<std::string, std::string>{{"LV2_PATH", bundles},
                                               {"DISPLAY", display_->name()},
                                               {"GDK_BACKEND", "x11"},
                                               {"NO_AT_BRIDGE", "1"},
                                               {"JACK_DEFAULT_SERVER", jack_->name()},
                                               {"JACK_NO_START_SERVER", "1"}},
            (logs_ / "jalv.log").string());
        ASSERT_TRUE(jalv_->started());
        x_ = XOpenDisplay(display_->name().c_str());
        XSetErrorHandler(&ignoreXErrors);
        ASSERT_NE(x_, nullptr);
        ASSERT_TRUE(findEditor(std::chrono::seconds(30))) << "no editor window; see " << logs_;
    }

    void TearDown() override {
        if (x_ != nullptr) XCloseDisplay(x_);
        jalv_.reset();
        jack_.reset();
        display_.reset();
    }

    // The editor's window: the deepest mapped window of the editor's size.
    bool findEditor(std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (!jalv_->running()) return false;
            editor_ = search(DefaultRootWindow(x_));
            if (editor_ != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    ::Window search(::Window w) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (XQueryTree(x_, w, &root, &parent, &children, &count)) {
            for (unsigned i = count; i-- > 0 && found == 0;)
                found = search(children[i]);
            if (children != nullptr) XFree(children);
        }
        XWindowAttributes a;
        if (found == 0 && XGetWindowAttributes(x_, w, &a) && a.map_state == IsViewable &&
            a.width == kWidth && a.height == kHeight)
            found = w;
        return found;
    }
    std::pair<int, int> onScreen(double x, double y) const {
        int sx = 0, sy = 0;
        ::Window child = 0;
        XTranslateCoordinates(x_, editor_, DefaultRootWindow(x_), static_cast<int>(x),
                              static_cast<int>(y), &sx, &sy, &child);
        return {sx, sy};
    }
    ImageBuffer screenshot() const {
        const auto [sx, sy] = onScreen(0, 0);
        return display_->capture(sx, sy, kWidth, kHeight);
    }
    // Waits until the screen's region equals the reference's (the host
    // draws the editor at its own pace); returns the last comparison.
    golden::Comparison settle(const ImageBuffer& reference, const IRect& region) {
        golden::Comparison c;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            c = golden::compare(crop(screenshot(), region), crop(reference, region), 0);
            if (c.sizeMatches && c.differingPixels == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return c;
    }
    void click(const IGraphics& layout, int tag) {
        const IRect r = layout.getControlWithTag(tag)->rect();
        const auto [sx, sy] = onScreen(r.left + r.width() / 2.0, r.top + r.height() / 2.0);
        const std::string command = "DISPLAY=" + display_->name() + " xdotool mousemove " +
                                    std::to_string(sx) + " " + std::to_string(sy) + " click 1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    static constexpr int kWidth = 1130;
    static constexpr int kHeight = 840;
    std::unique_ptr<VirtualDisplay> display_;
    std::filesystem::path logs_;
    std::unique_ptr<JackServer> jack_;
    std::unique_ptr<ChildProcess> jalv_;
    Display* x_ = nullptr;
    ::Window editor_ = 0;
};

TEST_F(Lv2Jalv, TheEditorShowsTheHeadlessEditorsPicture) {
    HeadlessPlugin reference;
    const golden::Comparison c =
        settle(reference.editor->frameBuffer(), reference.editor->bounds());
    EXPECT_EQ(c.differingPixels, 0) << "largest difference " << c.largestDifference;
}

// The grid on screen after another pattern and back is the instrument's
// record of its own pattern, so a cell changed there was changed in the
// instrument.
TEST_F(Lv2Jalv, AClickOnAGridCellChangesTheInstrumentsPattern) {
    HeadlessPlugin reference;
    ASSERT_EQ(settle(reference.editor->frameBuffer(), reference.editor->bounds()).differingPixels,
              0);
    IRect grid;
    for (int t = 1; t <= grid::kCells; ++t)
        grid = grid.united(reference.editor->getControlWithTag(t)->rect());
    const int cell = kGateRow * 16 + 3 + 1;
    const int otherPattern = tag::kFirstPatternKey + 2;
    const int firstPattern = tag::kFirstPatternKey;
    for (const int tag : {cell, otherPattern, firstPattern}) {
        click(*reference.editor, tag);
        reference.click(tag);
        const golden::Comparison c = settle(reference.editor->frameBuffer(), grid);
        EXPECT_EQ(c.differingPixels, 0) << "after a click on " << tag;
    }
    // The changed cell differs from the instrument that was not clicked.
    HeadlessPlugin untouched;
    EXPECT_NE(
        golden::compare(crop(screenshot(), grid), crop(untouched.editor->frameBuffer(), grid), 0)
            .differingPixels,
        0);
}

} // namespace
