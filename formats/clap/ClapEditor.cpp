/*
 * Connects the editor to a CLAP host. create() builds the editor on the processor's instrument,
 * setParent() embeds a view of it, and show() and hide() succeed only once that view exists. Edits
 * come back through two listeners, which keep those of listed parameters, bracket them with
 * gesture events and push them into a ring that drainTo() empties into CLAP output events.
 * Teardown runs in the reverse order: view, editor, timer.
 */
#include "ClapEditor.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "CorvaneLayout.h"
#include "CorvaneProcessor.h"
#include "EditorFactory.h"
#include "ResourceError.h"
#ifdef _WIN32
#include "EditorView.h"
#else
#include "X11EditorView.h"
#endif

namespace {

constexpr auto kTickMs = static_cast<uint32_t>(EditorHost::kIdlePeriod.count());
#ifdef _WIN32
constexpr const char* kWindowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* kWindowApi = CLAP_WINDOW_API_X11;
#endif

// A function-local static, so one folder serves every editor in the process. It stays empty until
// setModulePath() runs, and clapResources() then skips it.
std::filesystem::path& moduleFolder() {
    static std::filesystem::path folder;
    return folder;
}

ResourceLocator clapResources() {
    ResourceLocator locator;
    if (!moduleFolder().empty()) locator.addFolder(moduleFolder() / "corvane-resources");
    locator.addFolder(std::filesystem::path(CORVANE_INSTALL_DATADIR) / "corvane");
    return locator;
}

} // namespace

ClapEditor::ClapEditor(const clap_host_t* host, CorvaneProcessor& processor,
                       const std::atomic<bool>& active)
    : host_(host), processor_(processor), active_(active) {}

ClapEditor::~ClapEditor() {
    destroy();
}

void ClapEditor::setModulePath(const char* path) {
    // The parent of "plugins/a.clap" is "plugins". A null path or a bare file name gives an empty
    // folder, which leaves only the installed data directory to search.
    moduleFolder() = path != nullptr ? std::filesystem::path(path).parent_path() : "";
}

const char* ClapEditor::windowApi() {
    return kWindowApi;
}

void ClapEditor::setHostParameters(const std::vector<int>& indices) {
    // Clears the flags of an earlier list. The indices are not checked here, so each must lie in
    // 0..paramCount() - 1.
    hostParameter_.assign(static_cast<std::size_t>(processor_.plugin().paramCount()), false);
    for (const int index : indices)
        hostParameter_[static_cast<std::size_t>(index)] = true;
}

bool ClapEditor::create(const char* api, bool floating) {
    if (editor_ != nullptr || floating || api == nullptr || std::strcmp(api, kWindowApi) != 0)
        return false;
#ifndef _WIN32
    // Registered before the editor is built, so a refusal returns with nothing to undo.
    timers_ = static_cast<const clap_host_timer_support_t*>(
        host_->get_extension(host_, CLAP_EXT_TIMER_SUPPORT));
    // Without the host's timer nothing would tick the editor. (A Windows
    // window has a timer of its own.)
    if (timers_ == nullptr || !timers_->register_timer(host_, kTickMs, &timer_)) return false;
#endif
    installCorvaneEditor(processor_.plugin());
    try {
        editor_ = createEditor(processor_.plugin(), clapResources());
    } catch (const ResourceError&) {
        // The timer already runs at this point, so a failed build has to give it back. On Windows
        // timers_ stays null and this is skipped.
        if (timers_ != nullptr && timer_ != CLAP_INVALID_ID)
            timers_->unregister_timer(host_, timer_);
        timer_ = CLAP_INVALID_ID;
        return false;
    }
    // The listener's value is dropped because edited() reads the parameter back from the
    // instrument.
    editor_->setEditListener([this](int index, double) { edited(index); });
    editor_->setGestureListener([this](bool begins) { gesture(begins); });
    return true;
}

void ClapEditor::destroy() {
    if (editor_ == nullptr) return;
    // Runs while the listeners and the editor still exist, so a gesture end signalled here can
    // still be reported.
    editor_->endGesture();
    // The view holds a reference to the editor and has to go first.
    view_.reset();
    editor_.reset(); // detaches from the instrument
    if (timers_ != nullptr && timer_ != CLAP_INVALID_ID) timers_->unregister_timer(host_, timer_);
    timer_ = CLAP_INVALID_ID;
}

bool ClapEditor::size(uint32_t* width, uint32_t* height) const {
    if (editor_ == nullptr) return false;
    *width = static_cast<uint32_t>(editor_->width());
    *height = static_cast<uint32_t>(editor_->height());
    return true;
}

bool ClapEditor::setParent(const clap_window_t* window) {
    if (editor_ == nullptr || window == nullptr || window->api == nullptr ||
        std::strcmp(window->api, kWindowApi) != 0)
        return false;
    // A repeated call replaces the view; the old one is gone before its successor is built on the
    // same editor.
    view_.reset();
#ifdef _WIN32
    view_ = std::make_unique<EditorView>(static_cast<HWND>(window->win32), *editor_,
                                         [this] { serviceInstrument(); });
#else
    view_ = std::make_unique<X11EditorView>(*editor_, window->x11, [this] { serviceInstrument(); });
#endif
    if (!view_->ok()) view_.reset();
    return view_ != nullptr;
}

bool ClapEditor::show() {
    if (view_ == nullptr) return false;
    view_->setVisible(true);
    return true;
}

bool ClapEditor::hide() {
    if (view_ == nullptr) return false;
    view_->setVisible(false);
    return true;
}

void ClapEditor::onTimer(clap_id timer) {
    if (timer != timer_ || editor_ == nullptr) return;
#ifndef _WIN32
    // The view's pump handles input first, so that records the instrument
    // sends back for a click (the tick's idle call) are shown in the same tick.
    if (view_ != nullptr) {
        view_->pump(IGraphics::Clock::now());
    } else {
        // With no view there is no pump, so the tick services the instrument and idles the editor
        // itself.
        serviceInstrument();
        editor_->onIdle(IGraphics::Clock::now());
    }
#endif
}

void ClapEditor::serviceInstrument() {
    processor_.serviceMainThread();
    // The audio paces the instrument's idle call while it runs; without it
    // the editor's tick does, so the editor still shows the pattern.
    if (!active_.load(std::memory_order_relaxed)) processor_.plugin().idleCallback();
}

void ClapEditor::edited(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= hostParameter_.size() ||
        !hostParameter_[static_cast<std::size_t>(index)])
        return;
    // The begin event waits for a parameter's first edit, since the gesture listener names no
    // parameter. Moving parameter 5 twice in one gesture reports begin 5, value, value, end 5; an
    // edit outside a gesture reports its value alone.
    if (gestureOpen_ &&
        std::find(inGesture_.begin(), inGesture_.end(), index) == inGesture_.end()) {
        inGesture_.push_back(index);
        report({CLAP_EVENT_PARAM_GESTURE_BEGIN, static_cast<clap_id>(index), 0.0});
    }
    report({CLAP_EVENT_PARAM_VALUE, static_cast<clap_id>(index),
            processor_.plugin().param(index)->value()});
}

void ClapEditor::gesture(bool begins) {
    if (begins) {
        gestureOpen_ = true;
        return;
    }
    // A gesture that touched no listed parameter leaves this list empty and reports nothing.
    for (const int index : inGesture_)
        report({CLAP_EVENT_PARAM_GESTURE_END, static_cast<clap_id>(index), 0.0});
    inGesture_.clear();
    gestureOpen_ = false;
}

void ClapEditor::report(const HostEdit& edit) {
    // A full ring loses the report, never the edit: the instrument has it.
    edits_.push(edit);
    const auto* params =
        static_cast<const clap_host_params_t*>(host_->get_extension(host_, CLAP_EXT_PARAMS));
    // Asks the host for a params.flush, so the record gets drained even while no audio is
    // processed.
    if (params != nullptr && params->request_flush != nullptr) params->request_flush(host_);
}

void ClapEditor::drainTo(const clap_output_events_t* out) {
    HostEdit edit;
    while (edits_.pop(edit)) {
        // Without an output list the records are still popped and dropped, so stale edits don't
        // pile up in the ring.
        if (out == nullptr) continue;
        clap_event_header_t header{};
        header.time = 0;
        header.space_id = CLAP_CORE_EVENT_SPACE_ID;
        header.type = edit.type;
        header.flags = CLAP_EVENT_IS_LIVE;
        if (edit.type == CLAP_EVENT_PARAM_VALUE) {
            clap_event_param_value_t e{};
            e.header = header;
            e.header.size = sizeof e;
            e.param_id = edit.param;
            // In CLAP -1 is a wildcard: the value applies to the whole parameter, not to one note,
            // port, channel or key.
            e.note_id = -1;
            e.port_index = -1;
            e.channel = -1;
            e.key = -1;
            e.value = edit.value;
            out->try_push(out, &e.header);
        } else {
            clap_event_param_gesture_t e{};
            e.header = header;
            e.header.size = sizeof e;
            e.param_id = edit.param;
            out->try_push(out, &e.header);
        }
    }
}
