#include "ClapEvents.h"

#include <algorithm>
#include <cmath>

namespace {

uint8_t midiVelocity(double velocity) {
    // A note-on of velocity 0 would mean note-off: the softest note is 1.
    return static_cast<uint8_t>(std::clamp(std::lround(velocity * 127.0), 1L, 127L));
}

uint8_t channelOf(int16_t channel) {
    return static_cast<uint8_t>(channel >= 0 && channel < 16 ? channel : 0);
}

} // namespace

bool convertClapEvent(const clap_event_header_t& header, TimedHostEvent& out) {
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID) return false;
    const auto frame = static_cast<int32_t>(header.time);
    switch (header.type) {
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF: {
        const auto& note = reinterpret_cast<const clap_event_note_t&>(header);
        if (note.key < 0 || note.key > 127) return false; // "every key" is not a key
        const bool on = header.type == CLAP_EVENT_NOTE_ON;
        const auto status = static_cast<uint8_t>((on ? 0x90 : 0x80) | channelOf(note.channel));
        out = TimedHostEvent::midiMessage(frame, status, static_cast<uint8_t>(note.key),
                                          on ? midiVelocity(note.velocity) : 0);
        return true;
    }
    case CLAP_EVENT_MIDI: {
        const auto& midi = reinterpret_cast<const clap_event_midi_t&>(header);
        const uint8_t status = midi.data[0];
        if (status < 0x80 || status >= 0xF0) return false; // channel messages only
        out = TimedHostEvent::midiMessage(frame, status, midi.data[1] & 0x7F, midi.data[2] & 0x7F);
        return true;
    }
    case CLAP_EVENT_PARAM_VALUE: {
        const auto& value = reinterpret_cast<const clap_event_param_value_t&>(header);
        out = TimedHostEvent::parameter(frame, static_cast<int32_t>(value.param_id), value.value);
        return true;
    }
    default:
        return false;
    }
}

bool convertClapTransport(const clap_event_transport_t* transport, double sampleRate,
                          HostTimeInfo& out) {
    if (transport == nullptr) return false;
    out = HostTimeInfo{};
    const bool hasTempo = (transport->flags & CLAP_TRANSPORT_HAS_TEMPO) != 0;
    if (hasTempo && transport->tempo > 0.0) out.tempo = transport->tempo;
    out.transportRunning = (transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    // The bar the instrument aligns to is four beats at the current tempo, so
    // the beat position converted at that tempo keeps steps on the host's beats.
    if (hasTempo && (transport->flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0) {
        const double beats = static_cast<double>(transport->song_pos_beats) /
                             static_cast<double>(CLAP_BEATTIME_FACTOR);
        out.samplePosition = beats * 60.0 / out.tempo * sampleRate;
    } else if ((transport->flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0) {
        out.samplePosition = static_cast<double>(transport->song_pos_seconds) /
                             static_cast<double>(CLAP_SECTIME_FACTOR) * sampleRate;
    }
    if (!(out.samplePosition >= 0.0)) out.samplePosition = -1.0; // before the song's start
    return true;
}
