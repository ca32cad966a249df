#include "RandomPlayer.h"

#include <algorithm>

#include "Corvane.h"
#include "ParameterIds.h"

namespace {
// Sound parameters, "Cut off" to "Drive"; "Waveform" is a switch and flips.
constexpr int kFirstSound = param::kCutOff;
constexpr int kSoundCount = param::kDrive - param::kCutOff + 1;
constexpr int kModes[] = {param::kStop, param::kHostSync, param::kKeySync, param::kInternalSync,
                          param::kMidiPlay};
} // namespace

RandomPlayer::RandomPlayer(Corvane& plugin, uint32_t seed) : plugin_(plugin), rng_(seed) {
    for (int i = 0; i < kSoundCount; ++i)
        knobs_[static_cast<size_t>(i)] = plugin_.param(kFirstSound + i)->normalized();
}

void RandomPlayer::beforeBlock(int frameCount) {
    moveSoundParameters();
    editGrid();
    patternOperations();
    switchMode();
    playNotes(frameCount);
    advanceHost(frameCount);
    ++counts_.blocksInMode[static_cast<size_t>(plugin_.sequencer().syncMode.load())];
}

void RandomPlayer::moveSoundParameters() {
    for (int i = 0; i < kSoundCount; ++i) {
        const int index = kFirstSound + i;
        if (index == param::kWaveform) {
            if (chance(0.01))
                plugin_.setParameterFromUser(index,
                                             plugin_.param(index)->value() == 1.0 ? 0.0 : 1.0);
            continue;
        }
        double& knob = knobs_[static_cast<size_t>(i)];
        // Mostly a turn of the knob, sometimes a jump (a click on the knob's track,
        // an automation step).
        if (chance(0.005))
            knob = unit();
        else
            knob += (unit() - 0.5) * 0.04;
        if (knob < 0.0) knob = -knob;
        if (knob > 1.0) knob = 2.0 - knob;
        plugin_.setParameterNormalizedFromUser(index, knob);
        ++counts_.parameterEdits;
    }
}

void RandomPlayer::editGrid() {
    for (int n = 0; n < 2; ++n) {
        plugin_.setParameterFromUser(param::kGridCell0 + below(param::kGridCells),
                                     chance(0.5) ? 1.0 : 0.0);
        ++counts_.gridEdits;
    }
}

void RandomPlayer::press(int index) {
    plugin_.setParameterFromUser(index, 1.0);
    plugin_.setParameterFromUser(index, 0.0);
    ++counts_.patternOperations;
}

void RandomPlayer::patternOperations() {
    if (chance(0.002)) press(param::kPatternButton0 + below(param::kPatternButtons));
    if (chance(0.001)) press(chance(0.5) ? param::kLowerBank : param::kUpperBank);
    if (chance(0.0005)) press(param::kPatternClear);
    if (chance(0.002)) press(param::kPatternRandomize);
    if (chance(0.001)) {
        // The pattern keys' context menu writes the store directly.
        plugin_.sequencer().copyPattern(below(PatternSequencer::kPatterns),
                                        below(PatternSequencer::kPatterns));
        ++counts_.patternOperations;
    }
    if (chance(0.002)) {
        plugin_.setParameterFromUser(param::kLoopSize, 1 + below(24));
        ++counts_.patternOperations;
    }
}

void RandomPlayer::switchMode() {
    // About every four seconds at 44100 Hz, so a long run spends minutes in each mode.
    if (!chance(1.0 / 3000.0)) return;
    const int mode = kModes[below(5)];
    plugin_.setParameterFromUser(mode, 1.0);
    plugin_.setParameterFromUser(mode, 0.0); // the radio group darkens the others later
    ++counts_.modeSwitches;
}

void RandomPlayer::playNotes(int frameCount) {
    if (frameCount <= 0) return;
    if (chance(0.08)) {
        // Keys 48..71 select patterns in the host and internal modes; the rest
        // of the keyboard plays or transposes.
        const int key = chance(0.3) ? 48 + below(24) : below(128);
        const int velocity = 1 + below(127); // 100 and more is an accent
        plugin_.midiCallback(MidiMessage{below(frameCount), static_cast<uint8_t>(0x90 | below(16)),
                                         static_cast<uint8_t>(key),
                                         static_cast<uint8_t>(velocity)});
        held_[static_cast<size_t>(key)] = true;
        ++counts_.notesOn;
    }
    if (chance(0.06)) {
        const int key = below(128);
        if (held_[static_cast<size_t>(key)]) {
            // Half the releases as note on with velocity 0, as many keyboards send them.
            const bool zeroVelocity = chance(0.5);
            plugin_.midiCallback(MidiMessage{below(frameCount),
                                             static_cast<uint8_t>(zeroVelocity ? 0x90 : 0x80),
                                             static_cast<uint8_t>(key), 0});
            held_[static_cast<size_t>(key)] = false;
            ++counts_.notesOff;
        }
    }
}

void RandomPlayer::advanceHost(int frameCount) {
    // A host with a transport for "Host Sync": it plays, stops, jumps and
    // changes tempo now and then.
    if (chance(0.0005)) hostRunning_ = !hostRunning_;
    if (chance(0.0005)) hostPosition_ = static_cast<double>(below(1 << 24));
    if (chance(0.001)) hostTempo_ = 40.0 + unit() * 220.0;
    HostTimeInfo t;
    t.tempo = hostTempo_;
    t.samplePosition = hostPosition_;
    t.transportRunning = hostRunning_;
    plugin_.setTimeInfo(t);
    if (hostRunning_) hostPosition_ += frameCount;
}
