#pragma once

#include <array>

#include <memory>
#include <vector>

#include "Corvane.h"
#include "Vst3Conversions.h"
#include "Vst3Instrument.h"
#include "Vst3Object.h"

namespace vst3 {

// The editing half of the plug-in (IEditController, IMidiMapping,
// IConnectionPoint): the host's view of the parameters (the automatable
// ones with the ids the CLAP plug-in uses, titles, units, steps and the
// editor's texts), MIDI controllers 120 and 123 mapped to two hidden
// parameters, and the editor, which shows the processor's instrument once
// the processor has said where it is.
//
// The parameters' values the host sees are kept in a parameter table of the
// controller's own, set by the host and by the component's state; the
// editor's edits are reported to the host (begin, perform, end edit).
//
// Threads: the host's main (user-interface) thread.
class Controller : public Object {
public:
    Controller();
    ~Controller() override;
    v3_result queryInterface(const v3_tuid iid, void** face) override;

    // --- the host's calls ---
    v3_result initialize(v3_funknown** context);
    v3_result terminate();
    v3_result setComponentState(v3_bstream** stream);
    int32_t parameterCount() const;
    v3_result parameterInfo(int32_t at, v3_param_info* info) const;
    v3_result stringForValue(v3_param_id id, double normalized, int16_t* text) const;
    v3_result valueForString(v3_param_id id, const int16_t* text, double* normalized) const;
    double toPlain(v3_param_id id, double normalized) const;
    double toNormalized(v3_param_id id, double plain) const;
    double normalized(v3_param_id id) const;
    v3_result setNormalized(v3_param_id id, double normalized);
    v3_result setHandler(v3_component_handler** handler);
    v3_plugin_view** createView(const char* name);
    v3_result midiAssignment(int32_t bus, int16_t controller, v3_param_id* id) const;
    v3_result connect(v3_connection_point** other);
    v3_result disconnect(v3_connection_point** other);
    v3_result notify(v3_message** message);

    // --- from the editor ---
    // A parameter the user changed in the editor (its value is the instrument's).
    void edited(int index);
    void gesture(bool begins);
    void viewClosed() { viewOpen_ = false; }

private:
    const IParam* hostParam(v3_param_id id) const;
    void report(int kind, v3_param_id id, double normalized = 0.0);

    Face controller_;
    Face midiMapping_;
    Face connection_;
    Corvane table_;
    std::vector<int> hostParameters_;
    std::vector<bool> isHostParameter_;
    std::array<double, kMappedControllers> controllerValues_{}; // the controllers' parameters
    std::shared_ptr<Instrument> instrument_;
    v3_connection_point** processor_ = nullptr;
    v3_component_handler** handler_ = nullptr;
    std::vector<int> inGesture_;
    bool gestureOpen_ = false;
    bool viewOpen_ = false;
};

} // namespace vst3
