#pragma once

#include <cstdint>

#include "IPlugAPP.h"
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

// A host event at a frame of the whole stream (counted from its first frame),
// waiting for the block that holds it; the event's own frame is not read.
struct StreamEvent {
    int64_t frame = 0;
    TimedHostEvent event;
};

// Hands one event to the plug-in just before the block that starts at stream
// frame blockStart: a parameter change through applyParameter(index, value),
// a MIDI message through midiCallback at its offset inside the block (0 for
// an event that came too late for its frame). The plug-in hosts and the
// offline renderer hand events over this one way, so they play alike.
template <class ApplyParameter>
void handOver(IPlugAPP& plugin, const StreamEvent& e, int64_t blockStart,
              ApplyParameter&& applyParameter) {
    if (e.event.kind == TimedHostEvent::Kind::Parameter) {
        applyParameter(e.event.parameterIndex, e.event.value);
        return;
    }
    MidiMessage m = e.event.midi;
    m.offset = static_cast<int32_t>(e.frame > blockStart ? e.frame - blockStart : 0);
    plugin.midiCallback(m);
}
