#pragma once

#include "ClapApi.h"

#include "HostTimeInfo.h"
#include "TimedHostEvent.h"

// Conversion of CLAP's events to the framework's. Returns false for events
// the instrument does not take (expressions, other spaces, unknown ids).
bool convertClapEvent(const clap_event_header_t& header, TimedHostEvent& out);

// The transport of a process call (or a transport event) as host time:
// tempo, time signature, the musical position (song position and bar start
// in quarter notes) or, from a host without a beat timeline, the position in
// frames from seconds, and whether the transport is playing. False when the
// host sent nothing.
bool convertClapTransport(const clap_event_transport_t* transport, double sampleRate,
                          HostTimeInfo& out);
