#pragma once

#include <cstdint>

// Transport state reported by the host. A host that knows nothing of time
// (the standalone application) leaves the defaults.
struct HostTimeInfo {
    double tempo = 120.0;          // quarter notes per minute
    double samplePosition = -1.0;  // frames from the song's start; negative: none
    bool transportRunning = false;
    bool hasBeatPosition = false;  // the host reports a musical position:
    double beatPosition = 0.0;     //   quarter notes from the song's start at the report's first frame
    bool hasBarStart = false;
    double barStartBeats = 0.0;    //   quarter notes from the song's start to the current bar's first beat
    int32_t beatsPerBar = 4;       // time signature
    int32_t beatUnit = 4;
};
