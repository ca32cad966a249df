#pragma once

#include <optional>

// Whether a JACK server runs and lists a client of this name. Opens and closes
// a short-lived client of its own ("Corvane probe"); never starts a server.
// User-interface thread only.
bool jackClientListed(const char* clientName);

// The sample rate and period (frames per cycle) of the JACK server that runs,
// which every client must take; nothing when no server answers. Never starts
// a server. User-interface thread only.
struct JackServerClock {
    int sampleRate = 0;
    int period = 0;
};
std::optional<JackServerClock> jackServerClock();
