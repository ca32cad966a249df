#pragma once

// Whether a JACK server runs and lists a client of this name. Opens and closes
// a short-lived client of its own ("Corvane probe"); never starts a server.
// User-interface thread only.
bool jackClientListed(const char* clientName);
