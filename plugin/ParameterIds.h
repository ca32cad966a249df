#pragma once

#include <array>

#include "SyncMode.h"

// Fixed indices of the instrument's 337 parameters.
namespace param {
constexpr int kLedButton0 = 0; // 16 step lamps
constexpr int kLedButtons = 16;
constexpr int kGridCell0 = 16; // 288 grid cells
constexpr int kGridCells = 288;
constexpr int kPatternButton0 = 304; // 12 pattern keys C..B
constexpr int kPatternButtons = 12;
constexpr int kLowerBank = 316; // "Octav 2": patterns 0..11
constexpr int kUpperBank = 317; // "Octav 3": patterns 12..23
constexpr int kCutOff = 318;
constexpr int kResonance = 319;
constexpr int kWaveform = 320;
constexpr int kTuning = 321;
constexpr int kEnvMode = 322;
constexpr int kDecay = 323;
constexpr int kAccent = 324;
constexpr int kVolume = 325;
constexpr int kTempo = 326;
constexpr int kDrive = 327;
constexpr int kStop = 328;
constexpr int kHostSync = 329;
constexpr int kKeySync = 330;
constexpr int kInternalSync = 331;
constexpr int kMidiPlay = 332;
constexpr int kLoopSize = 333;
constexpr int kPatternCopy = 334;
constexpr int kPatternClear = 335;
constexpr int kPatternRandomize = 336;
constexpr int kCount = 337;

// The five sync-mode switches in the order of SyncMode (Stop, Midi Play, Key
// Sync, Host Sync, Internal Sync): the switch that selects mode m.
constexpr std::array<int, 5> kModeSwitches = {kStop, kMidiPlay, kKeySync, kHostSync, kInternalSync};
constexpr int modeSwitch(SyncMode mode) {
    return kModeSwitches[static_cast<std::size_t>(mode)];
}

// The parameter behind grid cell c (row x 16 + column).
constexpr int cellParam(int cell) {
    return kGridCell0 + cell;
}
} // namespace param
