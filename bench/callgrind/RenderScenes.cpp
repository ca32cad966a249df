// Renders one second (44100 host samples) of one of bench_engine's render scenes, "heavy"
// (resonance and env mod at 100 %, an accented note every sixteenth at 120 bpm) or
// "held" (one held unaccented note), so that callgrind can count the instructions of
// renderSample independently of machine load (see bench/README.md).
#include <cstdio>
#include <cstring>
#include <memory>

#include "SynthVoice.h"

int main(int argc, char** argv) {
    const bool held = argc > 1 && std::strcmp(argv[1], "held") == 0;
    constexpr double kHostRate = 44100.0;
    auto v = std::make_unique<SynthVoice>();
    // The parameter defaults, as in bench_engine.
    v->resetForPlayback(kHostRate);
    v->setCutoff(500.0);
    v->setResonance(50.0);
    v->setWaveform(0.0);
    v->setTuning(440.0);
    v->setEnvMod(25.0);
    v->setDecay(400.0);
    v->setAccent(50.0);
    v->setVolume(-17.0);
    v->setDrive(36.9);
    if (held) {
        v->handleNote(45, 64);
    } else {
        v->setResonance(100.0);
        v->setEnvMod(100.0);
    }
    const double stepLength = 60.0 / 120.0 * 0.25 * kHostRate;
    double nextStep = 0.0;
    int key = 0;
    double sum = 0.0;
    for (int position = 0; position < 44100; ++position) {
        if (!held && position >= nextStep) {
            v->startNote(36 + (key++ % 13), true);
            nextStep += stepLength;
        }
        sum += v->renderSample();
    }
    std::printf("%.17g\n", sum);
}
