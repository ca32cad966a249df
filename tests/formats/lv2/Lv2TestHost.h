#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A minimal LV2 host for the tests, on lilv: loads the bundle from the build
// tree, instantiates the plug-in with the features it needs, and runs it
// with MIDI, time:Position and control values. The worker runs in the same
// thread right after each run, as the tests have nothing else going on.
class Lv2TestHost {
public:
    struct TransportReport {
        int64_t frame = 0; // host timeline position
        bool rolling = true;
        double tempo = 120.0;
        // The musical position as Ardour sends it (bar from 0, beat within
        // the bar), in bars of four quarter notes.
        bool musical = false;
        int64_t bar = 0;
        double barBeat = 0.0;
    };

    explicit Lv2TestHost(const std::string& bundleFolder);
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    // Control values given here are on their ports before activation.
    bool instantiate(double rate, std::string& error,
                     const std::map<std::string, float>& initialControls = {});
    const LilvPlugin* plugin() const { return plugin_; }
    LilvInstance* instance() const { return instance_; }
    LilvWorld* world() const { return world_; }

    // Control input by symbol (false: no such port).
    bool setControl(const std::string& symbol, float value);
    float control(const std::string& symbol) const;
    float latency() const { return latency_; }

    void queueMidi(uint32_t frame, uint8_t status, uint8_t data1, uint8_t data2);
    void queueTransport(uint32_t frame, const TransportReport& report);
    // The forge after the frame time of an event at `frame`: the caller
    // writes one atom (a message of the user interface) into it.
    LV2_Atom_Forge& queueObject(uint32_t frame);
    // The atoms the plug-in wrote to its notify port so far, each whole.
    const std::vector<std::vector<uint8_t>>& notifications() const { return notifications_; }
    void clearNotifications() { notifications_.clear(); }
    // One run of `frames` frames with the queued events; output appended.
    void run(uint32_t frames, std::vector<float>& left, std::vector<float>& right);

    // The plug-in's state through lilv, as text, and back into the instance.
    std::string saveState();
    bool restoreState(const std::string& text);
    // The presets the world lists for the plug-in: URI and label.
    struct Preset {
        std::string uri;
        std::string label;
    };
    std::vector<Preset> presets();
    // Loads a preset as a host does (lilv_state_new_from_world) and restores
    // it, port values included; false when lilv cannot load it.
    bool restorePreset(const std::string& uri);
    // The text the plug-in's state interface saves (its own state document).
    std::string pluginStateText();

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                          const void* data);
    static const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type);
    static void setPortValue(const char* symbol, void* user, const void* value, uint32_t size,
                             uint32_t type);
    void beginSequence();
    void takeNotifications();

    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    std::string bundle_;
    std::vector<std::string> uris_;
    LV2_URID_Map mapFeature_{};
    LV2_URID_Unmap unmapFeature_{};
    LV2_Worker_Schedule schedule_{};
    LV2_Feature mapFeatureEntry_{};
    LV2_Feature unmapFeatureEntry_{};
    LV2_Feature scheduleEntry_{};
    std::vector<const LV2_Feature*> features_;
    std::vector<std::vector<uint8_t>> workRequests_;
    std::vector<uint64_t> notify_; // the notify port's buffer, when the plug-in has one
    std::vector<std::vector<uint8_t>> notifications_;

    std::vector<float> controls_;
    std::map<std::string, uint32_t> portBySymbol_;
    float latency_ = -1.0f;
    std::vector<uint64_t> sequence_; // 8-byte aligned atom buffer
    LV2_Atom_Forge forge_{};
    LV2_Atom_Forge_Frame sequenceFrame_{};
};
