/*
 * Turns a command line into a play request, lays out the scene as frame numbers at the requested
 * rate, and streams the played samples to disk call by call. The steps depend on each other in
 * that order: the arguments fix the rate, the rate fixes the scene's frames, and the writing loop
 * then asks the tool's callback for one call's samples at a time. A status of 0 lets the tool go
 * on; 1 and 2 are exit statuses, returned after a message on stderr.
 */
#include "PlayTool.h"

#include <cstdio>
#include <cstdlib>

#include "AudioFileWriter.h"
#include "ParameterIds.h"

int readPlayArguments(const char* tool, const char* pluginWord, int argc, char** argv,
                      PlayArguments& out) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s %s OUT.wav [RATE]\n", tool, pluginWord);
        return 2;
    }
    out.plugin = argv[1];
#ifdef _WIN32
    if (argc == 4 && std::string(argv[2]) == "--gui") {
        out.gui = true;
        out.guiSeconds = std::atof(argv[3]);
        return 0;
    }
#endif
    out.output = argv[2];
    out.rate = argc == 4 ? std::atof(argv[3]) : 44100.0;
    // Text such as "abc" reads as 0 from atof and is refused here. The message can use argv[3]
    // because the default of 44100 is inside the range, so only a given rate gets this far.
    if (out.rate < 8000.0 || out.rate > 192000.0) {
        std::fprintf(stderr, "%s: rate %s is outside 8000..192000\n", tool, argv[3]);
        return 2;
    }
    return 0;
}

int playFailed(const char* tool, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

PlayScene playScene(double rate) {
    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * rate); };
    const int64_t syncFrom = at(1.0);
    PlayScene scene;
    scene.total = at(5.0);
    scene.settings = {{param::kMidiPlay, 1.0}, {param::kWaveform, 1.0}, {param::kDrive, 12.0}};
    scene.notes = {
        {at(0.01) + 5, 36, 100, false}, {at(0.2), 36, 0, false}, {at(0.25), 43, 127, true},
        {at(0.4) + 1, 48, 60, false},   {at(0.45), 43, 0, true}, {at(0.7), 48, 0, false},
        {at(0.8) + 63, 40, 90, true},   {at(0.95), 40, 0, true},
    };
    // Both mode switches share the frame of the transport's first segment: at 48000 Hz that is
    // frame 48000, after the last note ended at 0.95 s.
    scene.changes = {
        {at(0.3) + 17, param::kCutOff, 1400.0},
        {at(0.5), param::kResonance, 85.0},
        {syncFrom, param::kMidiPlay, 0.0},
        {syncFrom, param::kHostSync, 1.0},
    };
    // 100 bpm from the song's start for 2.5 s, stopped there (beat 2.5 x
    // 100 / 60) for 0.5 s, then rolling again from beat 37.5.
    scene.transport = {{syncFrom, true, 0.0, 100.0},
                       {syncFrom + at(2.5), false, 2.5 * 100.0 / 60.0, 100.0},
                       {syncFrom + at(3.0), true, 37.5, 100.0}};
    scene.callSizes = {300, 1, 555, 64, 4096, 17};
    return scene;
}

int playIntoFile(const char* tool, const PlayScene& scene, double rate, const std::string& path,
                 const PlayCall& play) {
    AudioFileWriter out;
    std::string error;
    if (!out.open(path, SampleFormat::Float64, static_cast<int>(rate), error))
        return playFailed(tool, error);
    std::vector<float> left, right;
    std::vector<double> l, r;
    bool played = true;
    const bool all = playInCalls(
        scene.total, scene.callSizes, scene.notes, scene.changes, [&](const Call& call) {
            // The callback appends, so the last call's samples must go first.
            left.clear();
            right.clear();
            if (!play(call, left, right)) {
                std::fprintf(stderr, "%s: process failed at frame %lld\n", tool,
                             static_cast<long long>(call.start));
                played = false;
                return false;
            }
            l.assign(left.begin(), left.end());
            r.assign(right.begin(), right.end());
            return out.write(l.data(), r.data(), static_cast<int>(call.frames), error);
        });
    // A failed callback has already printed its message; only a failed write still has its reason
    // in error.
    if (!all) return played ? playFailed(tool, error) : 1;
    if (!out.commit(error)) return playFailed(tool, error);
    return 0;
}
