#pragma once

#include "ClapApi.h"

#include "HostTimeInfo.h"
#include "TimedHostEvent.h"

// Conversion of CLAP's events to the framework's. Returns false for events
// the instrument does not take (expressions, other spaces, unknown ids).
bool convertClapEvent(const clap_event_header_t& header, TimedHostEvent& out);

// The transport of a process call as host time: tempo, the position in
// frames (from the beat timeline at the current tempo, else from seconds)
// and whether the transport is playing. False when the host sent nothing.
bool convertClapTransport(const clap_event_transport_t* transport, double sampleRate,
                          HostTimeInfo& out);
