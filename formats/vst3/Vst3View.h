#pragma once

#include <memory>

#include "Vst3Instrument.h"
#include "Vst3Object.h"

class IGraphics;
#ifdef _WIN32
class EditorView;
#else
class X11EditorView;
#endif

namespace vst3 {

class Controller;

// The editor as a VST3 view (IPlugView): the standalone's editor on the
// processor's instrument, at its fixed size of 1130 x 840. On Linux an X11
// child window of the host's, ticked every 20 ms by the host's run loop
// (IRunLoop, from the frame) which also watches the window's display
// connection; on Windows a Win32 child window that ticks itself and follows
// its monitor's scale (DPI), asking the host's frame for the new size. The editor
// changes the instrument directly, as in the standalone; edits of host
// parameters go to the controller, which reports them to the host.
//
// Threads: the host's user-interface thread; the run loop calls back there.
class View : public Object {
public:
    View(Controller& controller, std::shared_ptr<Instrument> instrument);
    ~View() override;
    v3_result queryInterface(const v3_tuid iid, void** face) override;
    v3_plugin_view** pluginView() { return reinterpret_cast<v3_plugin_view**>(&view_); }

    static bool supports(const char* platformType);
    v3_result attached(void* parent, const char* platformType);
    v3_result removed();
    // The editor's size (on Windows times the monitor's scale, once open).
    v3_result size(v3_view_rect* rect) const;
    v3_result setFrame(v3_plugin_frame** frame);
    v3_result setContentScale(float factor);
    // The run loop's calls (Linux).
    void onTimer();
    void onDisplay();

private:
    bool open(void* parent);
    void close();
    void serviceInstrument();

    Face view_;
    Face scale_;
    Face timer_;
    Face display_;
    Controller& controller_;
    std::shared_ptr<Instrument> instrument_;
    std::unique_ptr<IGraphics> editor_;
#ifdef _WIN32
    std::unique_ptr<EditorView> window_;
#else
    std::unique_ptr<X11EditorView> window_;
#endif
    v3_plugin_frame** frame_ = nullptr;
    v3_run_loop** runLoop_ = nullptr;
    bool timerRegistered_ = false;
    bool displayRegistered_ = false;
};

} // namespace vst3
