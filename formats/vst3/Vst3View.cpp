/*
 * Puts a View behind the call tables a VST3 host uses: table entries that need the object turn the
 * self pointer back into the View and call its method. attached() runs open(), which makes the
 * editor under the instrument's main-thread lock, then its window without it, and on X11 registers
 * a timer and the window's connection with the host's run loop. The run loop then drives onTimer()
 * and onDisplay(), which take that lock again. On X11 the frame must be set before attached(),
 * since the run loop is queried from it. close() takes everything down for removed(), a failed
 * open and the destructor.
 */
#include "Vst3View.h"

#include <cstring>
#include <filesystem>

#include "CorvaneLayout.h"
#include "EditorFactory.h"
#include "ParameterTable.h"
#include "ResourceError.h"
#include "Vst3Controller.h"
#include "Vst3Module.h"
#ifdef _WIN32
#include "EditorView.h"
#else
#include "X11EditorView.h"
#endif

namespace vst3 {

namespace {

constexpr auto kTickMs = static_cast<uint64_t>(EditorHost::kIdlePeriod.count());
#ifdef _WIN32
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_HWND;
#else
constexpr const char* kPlatformType = V3_VIEW_PLATFORM_TYPE_X11;
#endif

// The bitmaps and font: in the bundle's Resources folder, else where the
// installation keeps them.
ResourceLocator viewResources() {
    ResourceLocator locator;
    const std::filesystem::path module = moduleFolder();
    // moduleFolder() gives the folder holding the binary, so its parent has Resources beside it:
    // x.vst3/Contents/x86_64-linux leads to x.vst3/Contents/Resources. When it is empty, only the
    // installed folder is searched.
    if (!module.empty()) locator.addFolder(module.parent_path() / "Resources");
    locator.addFolder(std::filesystem::path(CORVANE_INSTALL_DATADIR) / "corvane");
    return locator;
}

// The host calls these by slot, so the order and signatures must match the interface's
// declaration.
const v3_plugin_view_cpp kViewTable = {
    VST3_UNKNOWN_METHODS,
    {
        [](void*, const char* type) -> v3_result { return View::supports(type) ? kOk : kFalse; },
        [](void* self, void* parent, const char* type) {
            return vst3::self<View>(self).attached(parent, type);
        },
        [](void* self) { return vst3::self<View>(self).removed(); },
        [](void*, float) -> v3_result { return V3_FALSE; },
        [](void*, int16_t, int16_t, int16_t) -> v3_result { return V3_FALSE; },
        [](void*, int16_t, int16_t, int16_t) -> v3_result { return V3_FALSE; },
        [](void* self, v3_view_rect* rect) { return vst3::self<View>(self).size(rect); },
        [](void* self, v3_view_rect* rect) -> v3_result {
            // A fixed size: only the editor's own is taken.
            v3_view_rect own{};
            vst3::self<View>(self).size(&own);
            // size() puts its corner at 0,0, so own.right and own.bottom are the width and height.
            // Only the extent counts: at 1130 x 840, a rect from 10,10 to 1140,850 is accepted.
            return rect != nullptr && rect->right - rect->left == own.right &&
                           rect->bottom - rect->top == own.bottom
                       ? kOk
                       : kFalse;
        },
        [](void*, v3_bool) -> v3_result { return V3_OK; },
        [](void* self, v3_plugin_frame** frame) { return vst3::self<View>(self).setFrame(frame); },
        [](void*) -> v3_result { return V3_FALSE; },
        [](void* self, v3_view_rect* rect) -> v3_result {
            if (rect == nullptr) return kInvalidArg;
            v3_view_rect own{};
            vst3::self<View>(self).size(&own);
            // Keeps the host's corner and forces the extent: with a width of 1130, left 10 gives
            // right 1140.
            rect->right = rect->left + own.right;
            rect->bottom = rect->top + own.bottom;
            return V3_OK;
        },
    },
};

const v3_plugin_view_content_scale_cpp kScaleTable = {
    VST3_UNKNOWN_METHODS,
    {[](void* self, float factor) { return vst3::self<View>(self).setContentScale(factor); }},
};

const v3_timer_handler_cpp kTimerTable = {
    VST3_UNKNOWN_METHODS,
    {[](void* self) { vst3::self<View>(self).onTimer(); }},
};

const v3_event_handler_cpp kDisplayTable = {
    VST3_UNKNOWN_METHODS,
    {[](void* self, int) { vst3::self<View>(self).onDisplay(); }},
};

} // namespace

// Each face pairs a table with this, so a call through any of the four interface pointers reaches
// the same View. The reference taken on the controller keeps controller_ valid until the
// destructor.
View::View(Controller& controller, std::shared_ptr<Instrument> instrument)
    : view_{&kViewTable, this}, scale_{&kScaleTable, this}, timer_{&kTimerTable, this},
      display_{&kDisplayTable, this}, controller_(controller), instrument_(std::move(instrument)) {
    controller_.addRef();
}

View::~View() {
    // Closing comes first because ending a gesture may still report to the controller; release()
    // comes last because it may destroy it.
    close();
    setFrame(nullptr);
    controller_.viewClosed();
    controller_.release();
}

v3_result View::queryInterface(const v3_tuid iid, void** face) {
    // The base interface is answered with view_ every time, so the host sees one identity for the
    // object.
    if (handOut(*this, iid, view_, face, v3_plugin_view_iid, v3_funknown_iid)) return V3_OK;
    if (handOut(*this, iid, scale_, face, v3_plugin_view_content_scale_iid)) return V3_OK;
    if (handOut(*this, iid, timer_, face, v3_timer_handler_iid)) return V3_OK;
    if (handOut(*this, iid, display_, face, v3_event_handler_iid)) return V3_OK;
    return kNoInterface;
}

bool View::supports(const char* platformType) {
    return platformType != nullptr && std::strcmp(platformType, kPlatformType) == 0;
}

v3_result View::size(v3_view_rect* rect) const {
    if (rect == nullptr) return kInvalidArg;
    const PluginConfig config = corvaneConfig();
    rect->left = rect->top = 0;
    rect->right = config.editorWidth;
    rect->bottom = config.editorHeight;
#ifdef _WIN32
    if (window_ != nullptr) {
        const SIZE scaled = window_->scaledSize();
        rect->right = scaled.cx;
        rect->bottom = scaled.cy;
    }
#endif
    return V3_OK;
}

v3_result View::setFrame(v3_plugin_frame** frame) {
    // Setting the same frame again changes no reference count. Otherwise the new frame is
    // referenced before the old one is released, and null just lets go of the old one.
    if (frame == frame_) return V3_OK;
    if (frame != nullptr) unknown(frame).ref(frame);
    if (frame_ != nullptr) vst3::release(frame_);
    frame_ = frame;
    return V3_OK;
}

v3_result View::setContentScale(float factor) {
#ifdef _WIN32
    // The Win32 view takes its scale from its monitor's DPI, as the host's factor is.
    (void)factor;
    return V3_OK;
#else
    // The X11 view draws the editor at its own size; another scale is declined.
    return factor == 1.0f ? kOk : kFalse;
#endif
}

v3_result View::attached(void* parent, const char* platformType) {
    // A second attach while an editor is open is refused and leaves the open one untouched.
    if (parent == nullptr || !supports(platformType) || editor_ != nullptr) return V3_FALSE;
    if (!open(parent)) {
        close();
        return V3_FALSE;
    }
    return V3_OK;
}

v3_result View::removed() {
    close();
    return V3_OK;
}

// Stops at the first step that fails and leaves what it has made so far; attached() then calls
// close() to undo it.
bool View::open(void* parent) {
#ifndef _WIN32
    // Without the host's run loop nothing would tick the editor.
    runLoop_ = query<v3_run_loop>(frame_, v3_run_loop_iid);
    if (runLoop_ == nullptr) return false;
#endif
    {
        const auto lock = instrument_->lockMainThread();
        Corvane& plugin = instrument_->processor().plugin();
        installCorvaneEditor(plugin);
        try {
            editor_ = createEditor(plugin, viewResources());
        } catch (const ResourceError&) {
            // editor_ is still null and the ticks were not claimed, so close() only has the run
            // loop to release.
            return false;
        }
        // From here on only this thread serves the instrument and its editor.
        instrument_->setEditorTicks(true);
    }
    editor_->setEditListener([this](int index, double) { controller_.edited(index); });
    editor_->setGestureListener([this](bool begins) { controller_.gesture(begins); });
    // The window is made without the lock: a window system may call back
    // into the view (its tick takes the lock) while the window is made.
#ifdef _WIN32
    window_ = std::make_unique<EditorView>(static_cast<HWND>(parent), *editor_, [this] {
        const auto lock = instrument_->lockMainThread();
        serviceInstrument();
    });
#else
    // This callback takes no lock, unlike the Win32 one: it runs inside pump(), under the lock
    // onTimer() already holds.
    window_ = std::make_unique<X11EditorView>(
        *editor_, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)),
        [this] { serviceInstrument(); });
#endif
    if (!window_->ok()) return false;
#ifdef _WIN32
    window_->setResizeHandler([this](int width, int height) {
        // Checked at each resize, as the host may have cleared the frame since the window was
        // made.
        if (frame_ == nullptr) return;
        v3_view_rect rect{0, 0, width, height};
        methods(frame_).resize_view(frame_, pluginView(), &rect);
    });
#endif
    window_->setVisible(true);
#ifndef _WIN32
    const v3_run_loop& loop = methods(runLoop_);
    timerRegistered_ = loop.register_timer(runLoop_, reinterpret_cast<v3_timer_handler**>(&timer_),
                                           kTickMs) == V3_OK;
    const int fd = window_->connectionFd();
    displayRegistered_ =
        fd >= 0 && loop.register_event_handler(
                       runLoop_, reinterpret_cast<v3_event_handler**>(&display_), fd) == V3_OK;
    // Only the timer is essential. Without the display handler, input waits for the next tick's
    // pump, at most about 20 ms. If the handler did register, its flag lets close() remove it.
    if (!timerRegistered_) return false;
#endif
    return true;
}

// May be called repeatedly and after a partial open: the flags and null checks skip what was not
// set up. Unregistering comes first, so the run loop has no handler left to call while the window
// goes.
void View::close() {
    if (runLoop_ != nullptr) {
        if (timerRegistered_)
            methods(runLoop_).unregister_timer(runLoop_,
                                               reinterpret_cast<v3_timer_handler**>(&timer_));
        if (displayRegistered_)
            methods(runLoop_).unregister_event_handler(
                runLoop_, reinterpret_cast<v3_event_handler**>(&display_));
        vst3::release(runLoop_);
    }
    runLoop_ = nullptr;
    timerRegistered_ = displayRegistered_ = false;
    if (editor_ == nullptr) return;
    // Ends a gesture still in progress while the listener and controller can pass that on.
    editor_->endGesture();
    // The window refers to *editor_, so it must go before the editor does.
    window_.reset(); // without the lock, as it was made
    const auto lock = instrument_->lockMainThread();
    editor_.reset(); // detaches from the instrument
    instrument_->setEditorTicks(false);
}

// The caller must hold the instrument's main-thread lock.
void View::serviceInstrument() {
    CorvaneProcessor& processor = instrument_->processor();
    processor.serviceMainThread();
    // The idle call on every tick, with audio or without: the editor shows
    // the pattern and the step at once either way.
    processor.plugin().idleCallback();
}

void View::onTimer() {
#ifndef _WIN32
    // On Windows the body is empty, since the window there ticks itself.
    if (editor_ == nullptr || window_ == nullptr) return;
    const auto lock = instrument_->lockMainThread();
    // The pump handles input first, so that records the instrument sends
    // back for a click (the tick's idle call) are shown in the same tick.
    window_->pump(IGraphics::Clock::now());
#endif
}

void View::onDisplay() {
#ifndef _WIN32
    if (editor_ == nullptr || window_ == nullptr) return;
    const auto lock = instrument_->lockMainThread();
    // Handles input and redraws as soon as the run loop reports the connection, without waiting
    // for the next timer tick.
    window_->processEvents();
    window_->present();
#endif
}

} // namespace vst3
