/*
 * Keeps a JACK client open and copies the server's transport position into a TransportReading on
 * request. The client pointer and a server-gone flag are atomics, because opening, reading and
 * JACK's shutdown callback happen on different threads.
 */
#include "JackTransport.h"

#include <jack/jack.h>
#include <jack/transport.h>

bool JackTransport::open() {
    close();
    // Cleared after the old client is closed and before the new one exists, so the flag speaks for
    // the new client only.
    serverGone_.store(false, std::memory_order_relaxed);
    jack_status_t status;
    jack_client_t* client = jack_client_open(kClientName, JackNoStartServer, &status);
    if (client == nullptr) return false;
    jack_on_shutdown(client, &JackTransport::serverGone, this);
    client_.store(client, std::memory_order_release);
    return true;
}

void JackTransport::close() {
    if (jack_client_t* client = client_.exchange(nullptr, std::memory_order_acq_rel))
        jack_client_close(client);
}

void JackTransport::serverGone(void* self) {
    // Only marks the loss; the client stays allocated until close() frees it.
    static_cast<JackTransport*>(self)->serverGone_.store(true, std::memory_order_relaxed);
}

bool JackTransport::read(TransportReading& reading) {
    jack_client_t* client = client_.load(std::memory_order_acquire);
    if (client == nullptr || serverGone_.load(std::memory_order_relaxed)) return false;
    jack_position_t pos;
    const jack_transport_state_t state = jack_transport_query(client, &pos);
    reading = TransportReading{};
    // A transport still waiting to start (JackTransportStarting) counts as not rolling.
    reading.rolling = state == JackTransportRolling;
    reading.frame = static_cast<int64_t>(pos.frame);
    if ((pos.valid & JackPositionBBT) != 0) {
        reading.hasBbt = true;
        reading.bar = pos.bar;
        reading.beat = pos.beat;
        reading.tick = pos.tick;
        reading.ticksPerBeat = pos.ticks_per_beat;
        reading.beatsPerBar = pos.beats_per_bar;
        reading.beatType = pos.beat_type;
        reading.beatsPerMinute = pos.beats_per_minute;
        // The fraction must lie in [0, 1): tick 480 with tick_double 480.25 gives 0.25, while
        // 481.0 is ignored and the whole tick stands alone.
        if ((pos.valid & JackTickDouble) != 0 && pos.tick_double >= pos.tick &&
            pos.tick_double < pos.tick + 1.0) {
            reading.hasTickFraction = true;
            reading.tickFraction = pos.tick_double - pos.tick;
        }
        if ((pos.valid & JackBBTFrameOffset) != 0) reading.bbtOffset = pos.bbt_offset;
    }
    return true;
}
