#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MidiMessage.h"
#include "ParameterAssignment.h"

// One line of an event file: a MIDI message or a parameter change at a frame.
struct ScheduledEvent {
    enum class Kind { Midi, Parameter };
    int64_t frame = 0;
    int line = 0; // line number counted from 1, for messages about the event
    Kind kind = Kind::Midi;
    MidiMessage message;           // Kind::Midi; offset left 0
    ParameterAssignment parameter; // Kind::Parameter; name not yet looked up
};

struct EventFileError {
    int line = 0;
    std::string reason;
    // "line 12: reason"
    std::string describe() const;
};

struct EventFileContents {
    std::vector<ScheduledEvent> events;  // in file order, which is time order
    std::optional<EventFileError> error; // first fault; events empty then
};

// Reads the event text format, one event per line:
//   FRAME STATUS DATA1 DATA2   a MIDI channel message (decimal numbers)
//   FRAME NAME=VALUE           a parameter change
// Blank lines are skipped and '#' starts a comment that runs to the end of the
// line. Frames must not decrease from one event to the next.
EventFileContents readEventFile(std::string_view text);
