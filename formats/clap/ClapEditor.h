#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ClapApi.h"
#include "SpscRing.h"

class CorvaneProcessor;
class IGraphics;
#ifdef _WIN32
class EditorView;
using ClapEditorWindow = EditorView;
#else
class X11EditorView;
using ClapEditorWindow = X11EditorView;
#endif

// The plug-in's editor for the CLAP gui extension: the same editor as the
// standalone's, on the instrument in this process, shown in the host's X11
// window and ticked by the host's 20 ms timer (timer-support), or on Windows
// in a child window of the host's that ticks itself every 20 ms. Edits the
// user makes reach the instrument directly, as in the standalone; those of
// host parameters are also reported to the host as output events (gesture
// begin, value, gesture end) so that it records them as automation.
//
// Threads: everything but drainTo on the host's main thread; drainTo on the
// audio thread inside process, or in params.flush. The edits cross from the
// main thread to it through a lock-free single-producer ring.
class ClapEditor {
public:
    // `active`: whether the host has activated the plug-in (audio may run).
    ClapEditor(const clap_host_t* host, CorvaneProcessor& processor,
               const std::atomic<bool>& active);
    ~ClapEditor();
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    // The folder the .clap file lies in, from the entry's init; the editor's
    // resources are looked up beside it first.
    static void setModulePath(const char* path);
    // The window system the editor embeds into: CLAP_WINDOW_API_X11, or
    // CLAP_WINDOW_API_WIN32 on Windows.
    static const char* windowApi();

    bool create(const char* api, bool floating);
    void destroy();
    bool size(uint32_t* width, uint32_t* height) const;
    bool setParent(const clap_window_t* window);
    bool show();
    bool hide();
    void onTimer(clap_id timer);

    // Whether the host lists this parameter (only those are reported).
    void setHostParameters(const std::vector<int>& indices);
    // Audio thread: the editor's edits waiting, as output events.
    void drainTo(const clap_output_events_t* out);

private:
    struct HostEdit {
        uint16_t type = 0; // CLAP_EVENT_PARAM_VALUE or a gesture event
        clap_id param = 0;
        double value = 0.0;
    };
    // One tick's work for the instrument: deferred changes, and its idle
    // call when no audio runs to pace it.
    void serviceInstrument();
    void edited(int index);
    void gesture(bool begins);
    void report(const HostEdit& edit);

    const clap_host_t* host_;
    CorvaneProcessor& processor_;
    const std::atomic<bool>& active_;
    std::vector<bool> hostParameter_;
    std::unique_ptr<IGraphics> editor_;
    std::unique_ptr<ClapEditorWindow> view_;
    const clap_host_timer_support_t* timers_ = nullptr;
    clap_id timer_ = CLAP_INVALID_ID;
    // Host parameters inside the gesture under way, to end each of them.
    std::vector<int> inGesture_;
    bool gestureOpen_ = false;
    SpscRing<HostEdit, 1024> edits_;
};
