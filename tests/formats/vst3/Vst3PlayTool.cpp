// corvane-vst3-play: loads corvane.vst3 in the VST3 test host and plays the
// fixed scene of corvane-clap-play into a 64-bit float WAV file: notes and
// parameter points in "Midi Play", then the pattern under "Host Sync" at
// 100 bpm with the transport rolling, stopped and after a jump, all in
// irregular call lengths. The same scene through the CLAP plug-in, and
// through the Windows build under Wine, must play alike.
//
// usage: corvane-vst3-play BUNDLE OUT.wav [RATE]
//        corvane-vst3-play BUNDLE --gui SECONDS     (Windows)
// The second form embeds the plug-in's editor (IPlugView) in a window
// "Corvane VST3 test host", as a Windows host does, and keeps it on screen
// for SECONDS.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFileWriter.h"
#include "Corvane.h"
#include "HostSyncReference.h"
#include "ParameterIds.h"
#include "Vst3TestHost.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Plays one scene through the plug-in with a single frame counter: main loads the bundle, restores
// settings, activates the plug-in, then loops over calls, cutting notes, parameter points and
// transport to each call's frames and passing the output to the file writer. That order matters,
// since the settings have to be in place before the stream starts. With --gui on Windows, control
// leaves for the editor window right after loading, and nothing is activated or written. A step
// that reports failure prints a message and ends the run.
int showEditor(Vst3TestHost& host, double seconds) {
    v3_plugin_view** view = host.createView();
    if (view == nullptr) {
        std::fprintf(stderr, "corvane-vst3-play: the plug-in offers no editor\n");
        return 1;
    }
    v3_view_rect rect{};
    // The view is asked for its size before a window exists, so that the window can be made to fit
    // it.
    vst3::methods(view).get_size(view, &rect);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"CorvaneVst3TestHost";
    RegisterClassExW(&wc);
    // This starts as the wanted client area. AdjustWindowRect grows it by caption and borders,
    // which makes left and top negative, so the window's outer size has to be taken as
    // differences. The style must be the same in both calls, or the editor would not fit the
    // client area exactly.
    RECT frame{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Corvane VST3 test host", style, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    if (window == nullptr || !host.attachView(view, window)) {
        std::fprintf(stderr, "corvane-vst3-play: the editor could not be embedded\n");
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    std::printf("editor %dx%d shown\n", static_cast<int>(rect.right - rect.left),
                static_cast<int>(rect.bottom - rect.top));
    // Output to a pipe is buffered, so without the flush a waiting script would see the line only
    // after the window had closed.
    std::fflush(stdout);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    while (GetTickCount64() < end) {
        MSG message;
        // Empties the thread's message queue before each sleep. Windows delivers paint, timer and
        // input messages through it, so an editor window made on this thread would stand still
        // without this loop.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    // The view goes before its parent window, because DestroyWindow also destroys the child
    // windows.
    host.removeView(view);
    DestroyWindow(window);
    return 0;
}
#endif

// A parameter change at a frame counted from the scene's start. The value is in plain units such
// as Hz and becomes 0..1 only when it is sent.
struct ScenePoint {
    int64_t frame;
    int index;
    double value;
};

// The transport at a call's start as a VST3 host reports it; none before
// the first segment (the notes' part runs without a transport).
bool contextAt(const std::vector<TransportSegment>& segments, int64_t frame, double rate,
               v3_process_context& c) {
    // The list must not be empty. On false, c is left as it was, and main passes a null context
    // instead.
    if (frame < segments.front().startFrame) return false;
    const TransportSegment& s = segmentAt(segments, frame);
    c = {};
    c.state = V3_PROCESS_CTX_TEMPO_VALID | V3_PROCESS_CTX_PROJECT_TIME_VALID |
              V3_PROCESS_CTX_BAR_POSITION_VALID | V3_PROCESS_CTX_TIME_SIG_VALID |
              (s.running ? V3_PROCESS_CTX_PLAYING : 0);
    c.sample_rate = rate;
    c.bpm = s.tempo;
    c.project_time_quarters = beatAt(segments, frame, rate);
    // Bars have four beats, so beat 37.5 lies in the bar that starts at floor(9.375) * 4 = 36.
    c.bar_position_quarters = std::floor(c.project_time_quarters / 4.0) * 4.0;
    // Taken from the song position, not from the frames rendered, so it jumps with the transport:
    // beat 37.5 at 100 bpm is 22.5 s, or 992250 samples at 44100 Hz.
    c.project_time_in_samples = std::llround(c.project_time_quarters * 60.0 / s.tempo * rate);
    c.time_sig_numerator = 4;
    c.time_sig_denom = 4;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: corvane-vst3-play BUNDLE OUT.wav [RATE]\n");
        return 2;
    }
    Vst3TestHost host;
    std::string error;
    if (!host.load(argv[1], error)) {
        std::fprintf(stderr, "corvane-vst3-play: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
#ifdef _WIN32
    // Must come before the rate is read, because here the third argument means seconds.
    if (argc == 4 && std::string(argv[2]) == "--gui") return showEditor(host, std::atof(argv[3]));
#endif
    // Text such as "abc" becomes 0 in atof and is then refused by the range check.
    const double rate = argc == 4 ? std::atof(argv[3]) : 44100.0;
    if (rate < 8000.0 || rate > 192000.0) {
        std::fprintf(stderr, "corvane-vst3-play: rate %s is outside 8000..192000\n", argv[3]);
        return 2;
    }
    // The settings before the stream starts, as the state a host restores.
    {
        Corvane settings;
        settings.parameterReset();
        settings.setParameterFromUser(param::kMidiPlay, 1.0);
        settings.setParameterFromUser(param::kWaveform, 1.0);
        settings.setParameterFromUser(param::kDrive, 12.0);
        if (!host.loadState(settings.saveState())) {
            std::fprintf(stderr, "corvane-vst3-play: the plug-in refused the settings\n");
            return 1;
        }
    }
    if (!host.activate(rate)) {
        std::fprintf(stderr, "corvane-vst3-play: the plug-in did not activate\n");
        return 1;
    }

    // Fractions are cut off: 0.25 s at 22050 Hz is 5512.5 and gives frame 5512.
    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * rate); };
    const int64_t syncFrom = at(1.0);
    const int64_t total = at(5.0);
    // The stop begins at beat 2.5 * 100 / 60 = 4.17, where the first segment arrives after 2.5 s,
    // so the position holds. Rolling on from 37.5 is the jump.
    const std::vector<TransportSegment> segments = {
        {syncFrom, true, 0.0, 100.0},
        {syncFrom + at(2.5), false, 2.5 * 100.0 / 60.0, 100.0},
        {syncFrom + at(3.0), true, 37.5, 100.0}};
    // Must stay in frame order, since the loop below walks the list once. The 0 in each note is a
    // placeholder for the offset within its call.
    const std::vector<std::pair<int64_t, Vst3TestHost::Note>> notes = {
        {at(0.01) + 5, {0, 36, 100 / 127.0f}}, {at(0.2), {0, 36, 0.0f}},  {at(0.25), {0, 43, 1.0f}},
        {at(0.4) + 1, {0, 48, 60 / 127.0f}},   {at(0.45), {0, 43, 0.0f}}, {at(0.7), {0, 48, 0.0f}},
        {at(0.8) + 63, {0, 40, 90 / 127.0f}},  {at(0.95), {0, 40, 0.0f}},
    };
    const std::vector<ScenePoint> points = {
        {at(0.3) + 17, param::kCutOff, 1400.0},
        {at(0.5), param::kResonance, 85.0},
        {syncFrom, param::kMidiPlay, 0.0},
        {syncFrom, param::kHostSync, 1.0},
    };
    Corvane table;

    AudioFileWriter out;
    if (!out.open(argv[2], SampleFormat::Float64, static_cast<int>(rate), error)) {
        std::fprintf(stderr, "corvane-vst3-play: %s\n", error.c_str());
        return 1;
    }
    const std::vector<int64_t> sizes = {300, 1, 555, 64, 4096, 17};
    std::size_t nextNote = 0, nextPoint = 0;
    std::vector<float> left, right;
    std::vector<double> l, r;
    for (int64_t start = 0, call = 0; start < total; ++call) {
        const int64_t end =
            std::min<int64_t>(start + sizes[static_cast<std::size_t>(call) % sizes.size()], total);
        std::vector<Vst3TestHost::Note> n;
        // An event at end belongs to the next call. At 44100 Hz the first note, frame 446, falls
        // in the third call, frames 301 to 855, at offset 145.
        for (; nextNote < notes.size() && notes[nextNote].first < end; ++nextNote) {
            n.push_back(notes[nextNote].second);
            n.back().frame = static_cast<int32_t>(notes[nextNote].first - start);
        }
        std::vector<Vst3TestHost::Point> p;
        for (; nextPoint < points.size() && points[nextPoint].frame < end; ++nextPoint) {
            const ScenePoint& s = points[nextPoint];
            p.push_back({static_cast<int32_t>(s.frame - start), static_cast<v3_param_id>(s.index),
                         table.param(s.index)->toNormalized(s.value)});
        }
        // Only the transport at the call's first frame is passed on. At 44100 Hz the call from
        // 41184 to 45280 spans the start of the transport at 44100 yet carries no context; the
        // next call is the first to have one.
        v3_process_context context{};
        const bool hasContext = contextAt(segments, start, rate, context);
        // process appends to these vectors, so they are emptied to hold this call's frames alone.
        left.clear();
        right.clear();
        const auto frames = static_cast<int32_t>(end - start);
        if (!host.process(frames, n, p, hasContext ? &context : nullptr, left, right)) {
            std::fprintf(stderr, "corvane-vst3-play: process failed at frame %lld\n",
                         static_cast<long long>(start));
            return 1;
        }
        l.assign(left.begin(), left.end());
        r.assign(right.begin(), right.end());
        if (!out.write(l.data(), r.data(), static_cast<int>(frames), error)) {
            std::fprintf(stderr, "corvane-vst3-play: %s\n", error.c_str());
            return 1;
        }
        start = end;
    }
    // The early returns above leave without a commit, so reaching this line means that the whole
    // scene was written.
    if (!out.commit(error)) {
        std::fprintf(stderr, "corvane-vst3-play: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
