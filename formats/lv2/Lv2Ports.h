#pragma once

#include <cstdint>

// Port numbers of the LV2 plug-in; the Turtle description is generated from
// the same numbers.
namespace lv2port {
constexpr uint32_t kEvents = 0;         // atom input: MIDI and time:Position
constexpr uint32_t kOutLeft = 1;        // audio output
constexpr uint32_t kOutRight = 2;       // audio output
constexpr uint32_t kLatency = 3;        // control output reporting the latency
constexpr uint32_t kFirstParameter = 4; // then one control input per host parameter
} // namespace lv2port

#define CORVANE_LV2_URI "https://velmora.example/plugins/corvane"
#define CORVANE_LV2_STATE_KEY CORVANE_LV2_URI "#state"
#define CORVANE_LV2_STATE_TYPE CORVANE_LV2_URI "#StateText"
