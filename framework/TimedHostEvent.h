#pragma once

#include <cstdint>

#include "MidiMessage.h"

// A host event after conversion from a plug-in format's own event type: a
// short MIDI message or a parameter change, timed by its frame inside the
// host's current call.
struct TimedHostEvent {
    enum class Kind : uint8_t { Midi, Parameter };
    Kind kind = Kind::Midi;
    int32_t frame = 0;
    MidiMessage midi;
    int32_t parameterIndex = -1;
    double value = 0.0;

    static TimedHostEvent midiMessage(int32_t frame, uint8_t status, uint8_t data1, uint8_t data2) {
        TimedHostEvent e;
        e.kind = Kind::Midi;
        e.frame = frame;
        e.midi.status = status;
        e.midi.data1 = data1;
        e.midi.data2 = data2;
        return e;
    }
    static TimedHostEvent parameter(int32_t frame, int32_t index, double value) {
        TimedHostEvent e;
        e.kind = Kind::Parameter;
        e.frame = frame;
        e.parameterIndex = index;
        e.value = value;
        return e;
    }
};
