#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "HostCallFeeder.h"
#include "HostTimeInfo.h"

// The URIDs a time:Position is read with.
struct Lv2TimeUris {
    explicit Lv2TimeUris(LV2_URID_Map* map);
    LV2_URID atomLong, atomInt, atomFloat, atomDouble;
    LV2_URID position, frame, speed, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
};

// Reads a number atom of any of the four number types; false for others.
bool readLv2Number(const LV2_Atom& atom, const Lv2TimeUris& uris, double& out);

// Takes a host's time:Position into `time`. Hosts send the whole position
// whenever their own prediction breaks (a start, a stop, a locate, a tempo
// change), so what the object leaves out falls back to what was known
// (tempo, time signature) or to none (the musical position).
//
// LV2 counts beats in the time signature's unit (time:beatUnit) and gives
// the tempo in those beats; the instrument counts quarter notes. The bar and
// the beat within it (time:bar, time:barBeat) place the bar exactly, even
// after tempo and signature changes; time:beat alone gives the position but
// not the bar; time:frame is kept for hosts that send nothing else.
void readLv2Position(const LV2_Atom_Object& object, const Lv2TimeUris& uris, HostTimeInfo& time);

// The transport an LV2 plug-in knows: what the host last reported, moved on
// with the audio between reports (a host sends a position only when its
// transport changes).
//
// Threads: the audio thread.
class Lv2Transport {
public:
    // Before the first call of a stream: nothing known.
    void reset() { known_ = false; }
    // The transport at the first frame of a call (null: nothing known yet).
    const HostTimeInfo* atCallStart() const { return known_ ? &time_ : nullptr; }
    // A time:Position at `frame` of the call being fed: it takes effect there.
    void take(const LV2_Atom_Object& object, const Lv2TimeUris& uris, int frame,
              HostCallFeeder& feeder);
    // After the call: the transport moved on to its end.
    void endCall(const HostCallFeeder& feeder);

private:
    HostTimeInfo time_;
    bool known_ = false;
};
