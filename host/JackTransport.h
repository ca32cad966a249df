#pragma once

#include <atomic>

#include "TransportSource.h"

struct _jack_client;

// JACK's transport, read through a small client of its own ("Corvane
// transport", no ports, never activated): RtAudio keeps its JACK client to
// itself. jack_transport_query is real-time safe and reports the position at
// the first frame of the cycle being processed, the cycle the audio callback
// renders.
//
// Threads: open() and close() on the user-interface thread while no stream
// runs; read() on the audio thread.
class JackTransport final : public TransportSource {
public:
    static constexpr const char* kClientName = "Corvane transport";

    JackTransport() = default;
    ~JackTransport() override { close(); }
    JackTransport(const JackTransport&) = delete;
    JackTransport& operator=(const JackTransport&) = delete;

    // Connects to the running server (never starts one). False when none answers.
    bool open();
    void close();
    bool read(TransportReading& reading) override;

private:
    static void serverGone(void* self);

    std::atomic<_jack_client*> client_{nullptr};
    std::atomic<bool> serverGone_{false};
};
