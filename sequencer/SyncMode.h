#pragma once

#include <cstdint>

// What drives the sequencer.
enum class SyncMode : int32_t {
    Stop = 0,
    MidiPlay = 1,
    KeySync = 2,
    HostSync = 3,
    InternalSync = 4
};
