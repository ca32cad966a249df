#pragma once

#include <cstdint>
#include <string>

#include "HostTimeInfo.h"
#include "IParam.h"
#include "TimedHostEvent.h"
#include "Vst3Api.h"

// Conversions between VST3's events, transport and normalised parameter
// values and the framework's.
namespace vst3 {

// Parameters the controller maps MIDI controllers to (IMidiMapping): a
// VST3 host passes controllers to a plug-in only that way. Controllers
// 0..119 (those MIDI learn pairs with knobs), 120 (all sound off) and 123
// (all notes off) each have one, id kControllerParamBase + controller; their
// changes reach the instrument as those controllers. Hidden from the host's
// lists, not automatable, and beyond the instrument's own indices.
constexpr v3_param_id kControllerParamBase = 1000;
constexpr v3_param_id kAllSoundOffParam = kControllerParamBase + 120;
constexpr v3_param_id kAllNotesOffParam = kControllerParamBase + 123;
constexpr int kMappedControllers = 122;

// The controller a parameter stands for, or -1.
constexpr int controllerOfParam(v3_param_id id) {
    if (id < kControllerParamBase) return -1;
    const v3_param_id cc = id - kControllerParamBase;
    return cc <= 120 || cc == 123 ? static_cast<int>(cc) : -1;
}
// Where a mapped controller's parameter lies among them (0..121), or -1.
constexpr int controllerSlot(v3_param_id id) {
    const int cc = controllerOfParam(id);
    return cc == 123 ? 121 : cc;
}
constexpr v3_param_id controllerParamAt(int slot) {
    return kControllerParamBase + static_cast<v3_param_id>(slot == 121 ? 123 : slot);
}

// A note-on or note-off as a MIDI message. False for the other kinds (and
// for keys outside 0..127).
bool convertEvent(const v3_event& event, TimedHostEvent& out);

// The process context as host time: tempo, playing, musical position, bar
// start and time signature, each only when the host marks it valid; the
// position in frames from the musical position at the current tempo (the
// instrument's bars are four beats at that tempo), else from the project's
// frame count. False when the host sent none.
bool convertContext(const v3_process_context* context, double sampleRate, HostTimeInfo& out);

// A normalised value (0..1) as the parameter's value: clamped, snapped to
// its step and, for fractional steps, the double nearest to its decimal
// text, so that 0.3 of a 0.1 step is the 0.3 a user would type.
double plainFromNormalized(const IParam& param, double normalized);
double normalizedFromPlain(const IParam& param, double plain);
// 1 for switches, the number of values less one for integers, 0 (continuous) otherwise.
int32_t stepCount(const IParam& param);
// What the editor's readout shows, with the unit: "1400 Hz", "on".
std::string displayString(const IParam& param, double plain);
// The text a user typed ("on", "off", a number with or without its unit)
// as a value; false when it is none.
bool parseDisplayString(const IParam& param, const std::string& text, double& plain);

} // namespace vst3
