#pragma once

// Transport state reported by the host. A host that knows nothing of time
// (the standalone application) leaves the defaults.
struct HostTimeInfo {
    double tempo = 120.0;         // beats per minute
    double samplePosition = -1.0; // negative: no position
    bool transportRunning = false;
};
