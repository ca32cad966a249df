#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CallSchedule.h"
#include "HostSyncReference.h"

// What corvane-clap-play and corvane-vst3-play share: their command line,
// their flow, the fixed scene they play and the WAV file they write. Each
// tool gives its own format's host and calls (playToolMain's Format); the
// same scene through both formats, and through the Windows build, must play
// alike.

struct PlayArguments {
    std::string plugin; // the plug-in file or bundle
    std::string output; // the WAV file
    double rate = 44100.0;
    // Windows: `--gui SECONDS` in place of OUT.wav shows the plug-in's editor
    // in a host window for that long instead of playing.
    bool gui = false;
    double guiSeconds = 0.0;
};

// Reads `TOOL PLUGIN OUT.wav [RATE]` (on Windows also `TOOL PLUGIN --gui
// SECONDS`); `pluginWord` names PLUGIN in the usage line. 0 when the
// arguments are usable; otherwise prints why and returns the exit status 2.
int readPlayArguments(const char* tool, const char* pluginWord, int argc, char** argv,
                      PlayArguments& out);

// Prints "TOOL: message" and returns 1, a failed play's exit status.
int playFailed(const char* tool, const std::string& message);

// Notes in both note dialects and parameter changes in "Midi Play", then the
// pattern under "Host Sync" at 100 bpm with the transport rolling, stopped
// and after a jump, all in irregular call lengths: 5 s in all.
struct PlayScene {
    int64_t total = 0;
    // Set before activation, as the state a host restores: (index, plain value).
    std::vector<std::pair<int, double>> settings;
    std::vector<Note> notes;
    std::vector<ParamChange> changes;
    // The host's transport; none before its first segment (the notes' part
    // runs without one).
    std::vector<TransportSegment> transport;
    std::vector<int64_t> callSizes;

    bool hasTransportAt(int64_t frame) const { return frame >= transport.front().startFrame; }
};
PlayScene playScene(double rate);

// Plays the scene's calls through play(call, left, right), which appends the
// call's frames of each channel, into a 64-bit float WAV file at `path`.
// 0, or 1 after printing what failed.
using PlayCall = std::function<bool(const Call&, std::vector<float>&, std::vector<float>&)>;
int playIntoFile(const char* tool, const PlayScene& scene, double rate, const std::string& path,
                 const PlayCall& play);

// A tool's main: reads the arguments, loads the plug-in into a
// Format::Host, then shows its editor (Windows, --gui) or gives it the
// scene's settings, activates it at the rate and plays the scene into the
// WAV file. Format holds the tool's names and its format's calls:
//   using Host;  static constexpr const char* kTool, * kPluginWord;
//   static bool applySettings(Host&, const PlayScene&);
//   static bool process(Host&, const PlayScene&, double rate, const Call&,
//                       std::vector<float>& left, std::vector<float>& right);
//   static int showEditor(Host&, double seconds);  (Windows only)
template <class Format> int playToolMain(int argc, char** argv) {
    const char* tool = Format::kTool;
    PlayArguments args;
    if (const int status = readPlayArguments(tool, Format::kPluginWord, argc, argv, args))
        return status;
    typename Format::Host host;
    std::string error;
    if (!host.load(args.plugin, error)) return playFailed(tool, args.plugin + ": " + error);
#ifdef _WIN32
    if (args.gui) return Format::showEditor(host, args.guiSeconds);
#endif
    const PlayScene scene = playScene(args.rate);
    if (!Format::applySettings(host, scene))
        return playFailed(tool, "the plug-in refused the settings");
    if (!host.activate(args.rate)) return playFailed(tool, "the plug-in did not activate");
    return playIntoFile(tool, scene, args.rate, args.output,
                        [&](const Call& call, std::vector<float>& left, std::vector<float>& right) {
                            return Format::process(host, scene, args.rate, call, left, right);
                        });
}
