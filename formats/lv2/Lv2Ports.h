#pragma once

#include <cstddef>
#include <cstdint>

#include "PluginIdentity.h"

// Port numbers of the LV2 plug-in; the Turtle description is generated from
// the same numbers.
namespace lv2port {
constexpr uint32_t kEvents = 0;         // atom input: MIDI and time:Position
constexpr uint32_t kOutLeft = 1;        // audio output
constexpr uint32_t kOutRight = 2;       // audio output
constexpr uint32_t kLatency = 3;        // control output reporting the latency
constexpr uint32_t kFirstParameter = 4; // then one control input per host parameter
// After the parameters: the atom output carrying the instrument's records
// to the user interface.
constexpr uint32_t notifyPort(std::size_t parameterCount) {
    return kFirstParameter + static_cast<uint32_t>(parameterCount);
}
// Bytes a host gives the notify port at least (a grid record is 300).
constexpr uint32_t kNotifyMinimumSize = 16384;
} // namespace lv2port

#define CORVANE_LV2_STATE_KEY CORVANE_LV2_URI "#state"

// The user interface's messages on the events port and the instrument's on
// the notify port: atom objects of these types.
#define CORVANE_LV2_UI_URI CORVANE_LV2_URI "#ui"
#define CORVANE_LV2__Edit CORVANE_LV2_URI "#Edit"       // index (Int), value (Double)
#define CORVANE_LV2__Command CORVANE_LV2_URI "#Command" // tag (Int), data (Chunk)
#define CORVANE_LV2__UiOpen CORVANE_LV2_URI "#UiOpen"   // asks for Values
#define CORVANE_LV2__Record CORVANE_LV2_URI "#Record"   // tag, kind (Int), data (Chunk)
#define CORVANE_LV2__Values CORVANE_LV2_URI "#Values"   // data: Vector of Double, every parameter
#define CORVANE_LV2__index CORVANE_LV2_URI "#index"
#define CORVANE_LV2__value CORVANE_LV2_URI "#value"
#define CORVANE_LV2__tag CORVANE_LV2_URI "#tag"
#define CORVANE_LV2__kind CORVANE_LV2_URI "#kind"
#define CORVANE_LV2__data CORVANE_LV2_URI "#data"
