/*
 * Numbers shared by the dialog, which creates its controls with them, and the model, which selects
 * its behaviour by them; each must stay distinct.
 */
#pragma once

// Control ids of the Preferences dialog.
namespace prefs {

inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kDriver = 40009;
inline constexpr int kInputDevice = 40010;
inline constexpr int kOutputDevice = 40011;
inline constexpr int kBuffer = 40012;
inline constexpr int kSampleRate = 40013;
inline constexpr int kInput1 = 40014;
inline constexpr int kInput2 = 40015;
// Output 2 comes before output 1 here, the reverse of the inputs.
inline constexpr int kOutput2 = 40016;
inline constexpr int kOutput1 = 40017;
inline constexpr int kMidiInput = 40018;
inline constexpr int kMidiOutput = 40019;
inline constexpr int kMidiInputChannel = 40020;
inline constexpr int kMidiOutputChannel = 40021;
inline constexpr int kConfig = 40022;
inline constexpr int kApply = 40024;

} // namespace prefs
