#pragma once

// Control tags of the Corvane editor: the one definition of the protocol
// between the instrument and any editor. The instrument's records (step,
// grid, pattern) and the custom controls address controls by these tags alone;
// record layouts are in SenderRecord.h.
namespace tag {
constexpr int kFirstCell = 1;   // grid cell g has tag g + 1 (1..288)
constexpr int kFirstLamp = 289; // step lamp i has tag 289 + i (289..304)
constexpr int kLastLamp = 304;
constexpr int kFirstPatternKey = 305; // C..B: 305..316
constexpr int kLastPatternKey = 316;
constexpr int kLowerBank = 317; // the octave buttons: patterns 0..11
constexpr int kUpperBank = 318; // patterns 12..23
constexpr int kStop = 319;
constexpr int kWaveform = 320;
constexpr int kHostSync = 321;
constexpr int kKeySync = 322;
constexpr int kInternalSync = 323;
constexpr int kMidiPlay = 324;
// The sync buttons, which form one radio group (in panel order; the order of
// the modes themselves is param::kModeSwitches).
constexpr int kSyncButtons[5] = {kStop, kHostSync, kKeySync, kInternalSync, kMidiPlay};

constexpr int cellTag(int cell) {
    return kFirstCell + cell;
}

// Where the instrument's records go.
constexpr int kGridRecord = kFirstCell;          // the 288 cells of the current pattern
constexpr int kStepRecord = kFirstLamp;          // the step now sounding
constexpr int kPatternRecord = kFirstPatternKey; // the current pattern's number

// Controls of their own for what the instrument reports besides: the marks
// on the pattern keys (which patterns hold notes), the output's level meter
// and MIDI learn (the controllers' pairings and their moves).
constexpr int kPatternContent = 325;
constexpr int kOutputMeter = 326;
constexpr int kMidiLearn = 327;
} // namespace tag
