#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CallSchedule.h"
#include "ClapApi.h"
#include "LoadedModule.h"

// A minimal CLAP host for the tests: loads a .clap file, creates the plug-in
// and hands it events, transport and buffers as a host would.
class ClapTestHost {
public:
    // One input event of any kind the tests send.
    struct Event {
        union {
            clap_event_header_t header;
            clap_event_note_t note;
            clap_event_midi_t midi;
            clap_event_param_value_t param;
        };
        Event() : note{} {}
    };
    static Event noteOn(uint32_t frame, int key, double velocity);
    static Event noteOff(uint32_t frame, int key);
    static Event midi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    static Event paramValue(uint32_t frame, clap_id id, double value);
    // The call's notes (in their dialect) and parameter changes as the events
    // of its process call, timed from the call's start; a change comes first
    // at a shared frame, as corvane-render applies them before the block's MIDI.
    static std::vector<Event> eventsOf(const Call& call);

    ClapTestHost() = default;
    ~ClapTestHost();
    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    // Opens the module (once) and creates and initialises a plug-in.
    bool load(const std::string& path, std::string& error);
    const clap_plugin_t* plugin() const { return plugin_; }
    const clap_plugin_params_t* params() const { return params_; }

    bool activate(double rate);
    bool active() const { return active_; }
    // One process call; out gets frames of each channel appended.
    bool process(uint32_t frames, const std::vector<Event>& events,
                 const clap_event_transport_t* transport, std::vector<float>& left,
                 std::vector<float>& right);
    void flushParams(const std::vector<Event>& events);
    bool saveState(std::string& bytes);
    bool loadState(const std::string& bytes);
    // Runs the plug-in's main-thread callback when it asked for one.
    void serviceCallbacks();

    // --- editor ---
    const clap_plugin_gui_t* gui() const { return gui_; }
    // Calls the plug-in's on_timer once for every timer it registered.
    void fireTimers();
    std::size_t timerCount() const { return timers_.size(); }
    // A parameter event the plug-in sent to the host (value or gesture).
    struct OutputEvent {
        uint16_t type = 0;
        clap_id param = CLAP_INVALID_ID;
        double value = 0.0;
        bool operator==(const OutputEvent&) const = default;
    };
    // What process and flushParams received from the plug-in so far.
    const std::vector<OutputEvent>& output() const { return output_; }
    bool flushRequested() const { return flushRequested_; }

private:
    LoadedModule module_; // first: closed after the plug-in and the entry are let go
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_state_t* state_ = nullptr;
    const clap_plugin_gui_t* gui_ = nullptr;
    const clap_plugin_timer_support_t* timerSupport_ = nullptr;
    std::vector<clap_id> timers_;
    clap_id nextTimer_ = 1;
    std::vector<OutputEvent> output_;
    bool flushRequested_ = false;
    static const clap_host_timer_support_t kTimerSupport;
    static const clap_host_params_t kParams;
    clap_host_t host_{};
    bool callbackRequested_ = false;
    bool active_ = false;
    bool processing_ = false;
};
