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
    case CLAP_EVENT_NOTE_CHOKE:
    case CLAP_EVENT_NOTE_ON:
    case CLAP_EVENT_NOTE_OFF: {
        const auto& note = reinterpret_cast<const clap_event_note_t&>(header);
        const bool on = header.type == CLAP_EVENT_NOTE_ON;
        // A note-off for every key (-1) ends every note, as MIDI's All Notes
        // Off does; a choke silences, as All Sound Off. The voice is
        // monophonic, so a choke of one key silences it as well.
        if (header.type == CLAP_EVENT_NOTE_CHOKE || (!on && note.key == -1)) {
            const uint8_t controller = header.type == CLAP_EVENT_NOTE_CHOKE
                                           ? MidiMessage::kAllSoundOff
                                           : MidiMessage::kAllNotesOff;
            out = TimedHostEvent::midiMessage(
                frame, static_cast<uint8_t>(0xB0 | channelOf(note.channel)), controller, 0);
            return true;
        }
        if (note.key < 0 || note.key > 127) return false;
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
    const uint32_t flags = transport->flags;
    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0 && transport->tempo > 0.0) {
        out.tempo = transport->tempo;
        if (std::isfinite(transport->tempo_inc)) out.tempoIncrement = transport->tempo_inc;
    }
    out.transportRunning = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0 && transport->tsig_num > 0 &&
        transport->tsig_denom > 0) {
        out.beatsPerBar = transport->tsig_num;
        out.beatUnit = transport->tsig_denom;
    }
    // The musical position decides the step; the seconds are only for a host
    // that gives nothing else (they map to beats at the current tempo only).
    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0) {
        const auto factor = static_cast<double>(CLAP_BEATTIME_FACTOR);
        out.hasBeatPosition = true;
        out.beatPosition = static_cast<double>(transport->song_pos_beats) / factor;
        out.hasBarStart = true;
        out.barStartBeats = static_cast<double>(transport->bar_start) / factor;
    } else if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0 && sampleRate > 0.0) {
        out.samplePosition = static_cast<double>(transport->song_pos_seconds) /
                             static_cast<double>(CLAP_SECTIME_FACTOR) * sampleRate;
        if (!(out.samplePosition >= 0.0)) out.samplePosition = -1.0; // before the song's start
    }
    return true;
}
