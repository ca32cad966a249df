#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LoadedModule.h"
#include "Vst3Api.h"

// A minimal VST3 host for the tests: loads corvane.vst3's module, makes the
// processor and the controller as separate objects, connects them through
// their connection points and hands the processor events, parameter
// queues, a process context and buffers as a host would. The editor is
// given a frame whose run loop the test turns by hand.
class Vst3TestHost {
public:
    struct Note {
        int32_t frame;
        int key;
        float velocity; // 0: note-off
    };
    struct Point {
        int32_t frame;
        v3_param_id id;
        double normalized;
    };
    // What the controller reported through the component handler.
    struct Edit {
        char kind; // 'b'egin, 'p'erform, 'e'nd
        v3_param_id id;
        double normalized;
        bool operator==(const Edit&) const = default;
    };

    Vst3TestHost() = default;
    ~Vst3TestHost();
    Vst3TestHost(const Vst3TestHost&) = delete;
    Vst3TestHost& operator=(const Vst3TestHost&) = delete;

    // The module in the bundle, the factory's two classes made, initialised and connected.
    bool load(const std::string& bundle, std::string& error);
    v3_component** component() const { return component_; }
    v3_audio_processor** processor() const { return processor_; }
    v3_edit_controller** controller() const { return controller_; }
    v3_plugin_factory** factory() const { return factory_; }

    bool activate(double rate, bool doublePrecision = false, int32_t maxBlock = 4096);
    // One process call of `frames` frames; out gets each channel's frames appended.
    bool process(int32_t frames, const std::vector<Note>& notes, const std::vector<Point>& points,
                 const v3_process_context* context, std::vector<float>& left,
                 std::vector<float>& right);
    // The component's state, and a state given to the component (and, when
    // it takes it, to the controller, as a host restoring a session does).
    bool saveState(std::string& bytes);
    bool loadState(const std::string& bytes);

    // --- editor ---
    v3_plugin_view** createView();
    // Attaches a view to a native parent through a frame with a run loop.
    bool attachView(v3_plugin_view** view, void* parent);
    void removeView(v3_plugin_view** view);
    // Calls the timers and, when `readable`, the file-descriptor handlers the plug-in registered.
    void runLoopOnce(bool readable);
    std::size_t timerCount() const;
    std::size_t handlerCount() const;
    // The output parameter changes the processor gave in its process calls so far.
    const std::vector<Point>& outputPoints() const { return outputPoints_; }
    const std::vector<Edit>& edits() const { return edits_; }
    void clearEdits() { edits_.clear(); }

    struct Impl;

private:
    LoadedModule module_; // first: closed after everything the module made is released
    v3_plugin_factory** factory_ = nullptr;
    v3_component** component_ = nullptr;
    v3_audio_processor** processor_ = nullptr;
    v3_edit_controller** controller_ = nullptr;
    v3_connection_point** componentPoint_ = nullptr;
    v3_connection_point** controllerPoint_ = nullptr;
    Impl* impl_ = nullptr;
    std::vector<Edit> edits_;
    std::vector<Point> outputPoints_;
    bool active_ = false;
    bool doublePrecision_ = false;
    double rate_ = 44100.0;
};
