#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

#include "JackRecorder.h"

class RtMidiOut;

// What the end-to-end tests hear from the standalone program through a JACK
// recorder, judged so that a loaded machine does not fail them: they wait for
// the frames they need (server time, with a generous limit in wall time), and
// timing is judged only where the server reported no xrun.
namespace jack_listening {

// The next `length` of the recording from now; shorter only when the server
// did not deliver it within length + 20 s.
std::vector<float> record(JackRecorder& recorder, std::chrono::milliseconds length);

// Waits until the recording carries sound (a sample above 1e-3), for at most
// `limit` of recording; false when none came. A program's port appears
// before its client is activated and connected, so a recorder connected as
// soon as the port is there hears silence first, longer on a loaded machine.
bool waitForSound(JackRecorder& recorder, std::chrono::seconds limit);

// The default pattern as heard: gaps between note starts (frames, each note
// found at its first frame), split into those recorded without an xrun near
// them and the rest, and each note's pitch.
struct PatternHeard {
    std::vector<double> cleanGaps;
    std::vector<double> damagedGaps;
    std::vector<double> pitches;
    std::size_t notes = 0;
    unsigned xruns = 0;
};
// Listens in stretches of 1.6 s until `cleanGaps` gaps were heard without an
// xrun, or `limit` of recording has passed.
PatternHeard listenToPattern(JackRecorder& recorder, std::size_t cleanGaps,
                             std::chrono::seconds limit);

// Sends note on for `key`, holds it for half a second of server time and
// returns the pitch heard over its last 4000 frames (0 when nothing came).
double heldNotePitch(JackRecorder& recorder, RtMidiOut& keyboard, int key);

} // namespace jack_listening
