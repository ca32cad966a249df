/*
 * Turns a host's time:Position object into the instrument's HostTimeInfo and carries the result
 * from one audio call to the next. Each report starts from the transport known so far, is
 * converted to quarter notes, goes to the call feeder at its frame and is then kept as the new
 * known transport. After the call the feeder's own end time replaces it, so endCall belongs after
 * the last take of that call.
 */
#include "Lv2Position.h"

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include <cmath>

// Maps each URI once, so that reading a position later needs only integer compares. The map must
// not be null.
Lv2TimeUris::Lv2TimeUris(LV2_URID_Map* map)
    : atomLong(map->map(map->handle, LV2_ATOM__Long)),
      atomInt(map->map(map->handle, LV2_ATOM__Int)),
      atomFloat(map->map(map->handle, LV2_ATOM__Float)),
      atomDouble(map->map(map->handle, LV2_ATOM__Double)),
      position(map->map(map->handle, LV2_TIME__Position)),
      frame(map->map(map->handle, LV2_TIME__frame)), speed(map->map(map->handle, LV2_TIME__speed)),
      bar(map->map(map->handle, LV2_TIME__bar)), barBeat(map->map(map->handle, LV2_TIME__barBeat)),
      beat(map->map(map->handle, LV2_TIME__beat)),
      beatUnit(map->map(map->handle, LV2_TIME__beatUnit)),
      beatsPerBar(map->map(map->handle, LV2_TIME__beatsPerBar)),
      beatsPerMinute(map->map(map->handle, LV2_TIME__beatsPerMinute)) {}

// The type and size are checked before the cast, because the body is read straight from behind the
// atom's header. Infinity and NaN give false after out has been written, so callers may use out
// only on true.
bool readLv2Number(const LV2_Atom& atom, const Lv2TimeUris& uris, double& out) {
    if (atom.type == uris.atomLong && atom.size >= sizeof(int64_t))
        out = static_cast<double>(reinterpret_cast<const LV2_Atom_Long&>(atom).body);
    else if (atom.type == uris.atomInt && atom.size >= sizeof(int32_t))
        out = reinterpret_cast<const LV2_Atom_Int&>(atom).body;
    else if (atom.type == uris.atomFloat && atom.size >= sizeof(float))
        out = reinterpret_cast<const LV2_Atom_Float&>(atom).body;
    else if (atom.type == uris.atomDouble && atom.size >= sizeof(double))
        out = reinterpret_cast<const LV2_Atom_Double&>(atom).body;
    else
        return false;
    return std::isfinite(out);
}

void readLv2Position(const LV2_Atom_Object& object, const Lv2TimeUris& uris, HostTimeInfo& time) {
    const LV2_Atom* frame = nullptr;
    const LV2_Atom* speed = nullptr;
    const LV2_Atom* bar = nullptr;
    const LV2_Atom* barBeat = nullptr;
    const LV2_Atom* beat = nullptr;
    const LV2_Atom* beatUnit = nullptr;
    const LV2_Atom* beatsPerBar = nullptr;
    const LV2_Atom* bpm = nullptr;
    // A property the object lacks leaves its pointer null, which number() below treats as absent.
    // The 0 ends the argument list.
    lv2_atom_object_get(&object, uris.frame, &frame, uris.speed, &speed, uris.bar, &bar,
                        uris.barBeat, &barBeat, uris.beat, &beat, uris.beatUnit, &beatUnit,
                        uris.beatsPerBar, &beatsPerBar, uris.beatsPerMinute, &bpm, 0);
    const auto number = [&uris](const LV2_Atom* atom, double& out) {
        return atom != nullptr && readLv2Number(*atom, uris, out);
    };
    double value = 0.0;
    // The range is tested before the cast: 0.5 is ignored and cannot become 0, which is the
    // divisor below. The signature has to be read first, as the tempo and the beats depend on it.
    if (number(beatUnit, value) && value >= 1.0 && value <= 64.0)
        time.beatUnit = static_cast<int32_t>(value);
    if (number(beatsPerBar, value) && value >= 1.0 && value <= 64.0)
        time.beatsPerBar = static_cast<int32_t>(value);
    // Beats of the signature's unit to quarter notes.
    const double quarters = 4.0 / static_cast<double>(time.beatUnit);
    // In 6/8 quarters is 0.5, so 120 eighths a minute become a tempo of 60.
    if (number(bpm, value) && value > 0.0) time.tempo = value * quarters;
    if (number(speed, value)) time.transportRunning = value != 0.0;
    // Frame 0 is a valid position, so -1 marks an unknown one.
    time.samplePosition = number(frame, value) && value >= 0.0 ? value : -1.0;

    double barNumber = 0.0;
    double beatInBar = 0.0;
    double songBeat = 0.0;
    time.hasBeatPosition = false;
    time.hasBarStart = false;
    if (number(bar, barNumber) && number(barBeat, beatInBar)) {
        // Bars of the current signature from the song's start.
        time.hasBeatPosition = time.hasBarStart = true;
        time.barStartBeats = barNumber * time.barLengthBeats();
        time.beatPosition = time.barStartBeats + beatInBar * quarters;
    } else if (number(beat, songBeat)) {
        time.hasBeatPosition = true;
        time.beatPosition = songBeat * quarters;
    }
}

void Lv2Transport::take(const LV2_Atom_Object& object, const Lv2TimeUris& uris, int frame,
                        HostCallFeeder& feeder) {
    // What the object leaves out (tempo, signature) stays as last known.
    HostTimeInfo reported = known_ ? time_ : HostTimeInfo{};
    readLv2Position(object, uris, reported);
    feeder.transport(frame, reported);
    // Kept at once, so that a second position in the same call builds on this one.
    time_ = reported;
    known_ = true;
}

void Lv2Transport::endCall(const HostCallFeeder& feeder) {
    // Without a time in the feeder the last known transport stays as it was.
    if (!feeder.hasTime()) return;
    time_ = feeder.timeAtEnd();
    known_ = true;
}
