#pragma once

// The largest output sample the instrument may produce with any settings a
// user can reach, used by the plug-in fuzzer and the soak run to tell music
// from a runaway.
//
// Every parameter reaches the instrument clamped to its range, so the loudest
// output comes from a corner of those ranges: "Volume" 0 dB, "Resonace" 100,
// "Accent" 100 on accented notes, "Env mode" high, the cutoff swept up by the
// envelope. Measured: a random search over all settings, modes and host rates
// 4000..192000 Hz (600 runs of 2 s), then a hill climb from its loudest corner
// (1300 runs), peaked at 68.4 ("Cut off" 1300 Hz, Resonace 100, Env mode 84,
// Decay 1180 ms, Accent 100, Drive 45 dB, Key Sync with accented steps); its
// last 600 runs found nothing louder. The same corner bounded
// from its parts: the filter's steady gain at full resonance is at most 23.3
// (cutoff 20 kHz), the largest harmonic of the oscillator's waveforms 4/pi,
// and the amplifier level with the accent boost at most 1 + 0.45 + 4 = 5.45,
// giving 23.3 * 1.27 * 5.45 = 161. The bound keeps more than twice that for
// transients of the swept cutoff; an unstable filter or a wrong coefficient
// passes it within a few samples, so the check still catches every runaway.
inline constexpr double kOutputBound = 400.0;
