// corvane-clap-play: loads a CLAP plug-in file in the test host and plays a
// fixed scene into a 64-bit float WAV file: notes in both note dialects and
// parameter changes in "Midi Play", then the pattern under "Host Sync" at
// 100 bpm with the transport rolling, stopped and after a jump, all in
// irregular call lengths. The same scene played by the Linux build and by
// the Windows build under Wine shows that the Windows DLL loads and plays
// like the Linux plug-in.
//
// usage: corvane-clap-play PLUGIN.clap OUT.wav [RATE]
//        corvane-clap-play PLUGIN.clap --gui SECONDS     (Windows)
// The second form embeds the plug-in's editor in a window "Corvane CLAP test
// host" through the gui extension, as a Windows host does, and keeps it on
// screen for SECONDS (scripts/test-windows-app compares it with the editor
// drawn headless).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AudioFileWriter.h"
#include "ClapTestHost.h"
#include "HostSyncReference.h"
#include "ParameterIds.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Shows the editor in a top-level window of its own for `seconds`, running
// the window's messages and the plug-in's main-thread callbacks.
int showEditor(ClapTestHost& host, double seconds) {
    const clap_plugin_t* plugin = host.plugin();
    const clap_plugin_gui_t* gui = host.gui();
    if (gui == nullptr || !gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false) ||
        !gui->create(plugin, CLAP_WINDOW_API_WIN32, false)) {
        std::fprintf(stderr, "corvane-clap-play: the plug-in offers no Win32 editor\n");
        return 1;
    }
    uint32_t width = 0, height = 0;
    if (!gui->get_size(plugin, &width, &height)) {
        std::fprintf(stderr, "corvane-clap-play: the editor has no size\n");
        return 1;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"CorvaneClapTestHost";
    RegisterClassExW(&wc);
    RECT frame{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Corvane CLAP test host", style, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    clap_window_t parent{};
    parent.api = CLAP_WINDOW_API_WIN32;
    parent.win32 = window;
    if (window == nullptr || !gui->set_parent(plugin, &parent) || !gui->show(plugin)) {
        std::fprintf(stderr, "corvane-clap-play: the editor could not be embedded\n");
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    std::printf("editor %ux%u shown\n", width, height);
    std::fflush(stdout);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000.0);
    while (GetTickCount64() < end) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        host.serviceCallbacks();
        Sleep(5);
    }
    gui->destroy(plugin);
    DestroyWindow(window);
    return 0;
}
#endif

struct SceneEvent {
    int64_t frame;
    ClapTestHost::Event event;
};

// The transport at a call's start, as a CLAP host reports it; none before
// the first segment (the notes' part runs without a transport).
bool transportAt(const std::vector<TransportSegment>& segments, int64_t frame, double rate,
                 clap_event_transport_t& t) {
    if (frame < segments.front().startFrame) return false;
    const TransportSegment& s = segmentAt(segments, frame);
    t = {};
    t.header.size = sizeof t;
    t.header.type = CLAP_EVENT_TRANSPORT;
    t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
              (s.running ? CLAP_TRANSPORT_IS_PLAYING : 0);
    t.tempo = s.tempo;
    t.song_pos_beats = static_cast<clap_beattime>(beatAt(segments, frame, rate) *
                                                  static_cast<double>(CLAP_BEATTIME_FACTOR));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: corvane-clap-play PLUGIN.clap OUT.wav [RATE]\n");
        return 2;
    }
#ifdef _WIN32
    if (argc == 4 && std::string(argv[2]) == "--gui") {
        ClapTestHost host;
        std::string error;
        if (!host.load(argv[1], error)) {
            std::fprintf(stderr, "corvane-clap-play: %s: %s\n", argv[1], error.c_str());
            return 1;
        }
        return showEditor(host, std::atof(argv[3]));
    }
#endif
    const double rate = argc == 4 ? std::atof(argv[3]) : 44100.0;
    if (rate < 8000.0 || rate > 192000.0) {
        std::fprintf(stderr, "corvane-clap-play: rate %s is outside 8000..192000\n", argv[3]);
        return 2;
    }
    ClapTestHost host;
    std::string error;
    if (!host.load(argv[1], error)) {
        std::fprintf(stderr, "corvane-clap-play: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    host.flushParams({ClapTestHost::paramValue(0, param::kMidiPlay, 1.0),
                      ClapTestHost::paramValue(0, param::kWaveform, 1.0),
                      ClapTestHost::paramValue(0, param::kDrive, 12.0)});
    if (!host.activate(rate)) {
        std::fprintf(stderr, "corvane-clap-play: the plug-in did not activate\n");
        return 1;
    }

    const auto at = [&](double seconds) { return static_cast<int64_t>(seconds * rate); };
    const int64_t syncFrom = at(1.0);
    const int64_t total = at(5.0);
    // 100 bpm from the song's start for 2.5 s, stopped there (beat 2.5 x
    // 100 / 60) for 0.5 s, then rolling again from beat 37.5.
    const std::vector<TransportSegment> segments = {
        {syncFrom, true, 0.0, 100.0},
        {syncFrom + at(2.5), false, 2.5 * 100.0 / 60.0, 100.0},
        {syncFrom + at(3.0), true, 37.5, 100.0}};
    using H = ClapTestHost;
    const std::vector<SceneEvent> scene = {
        {at(0.01) + 5, H::noteOn(0, 36, 100 / 127.0)},
        {at(0.2), H::noteOff(0, 36)},
        {at(0.25), H::midi(0, 0x90, 43, 127)},
        {at(0.3) + 17, H::paramValue(0, param::kCutOff, 1400.0)},
        {at(0.4) + 1, H::noteOn(0, 48, 60 / 127.0)},
        {at(0.45), H::midi(0, 0x80, 43, 0)},
        {at(0.5), H::paramValue(0, param::kResonance, 85.0)},
        {at(0.7), H::noteOff(0, 48)},
        {at(0.8) + 63, H::midi(0, 0x90, 40, 90)},
        {at(0.95), H::midi(0, 0x80, 40, 0)},
        {syncFrom, H::paramValue(0, param::kMidiPlay, 0.0)},
        {syncFrom, H::paramValue(0, param::kHostSync, 1.0)},
    };

    AudioFileWriter out;
    if (!out.open(argv[2], SampleFormat::Float64, static_cast<int>(rate), error)) {
        std::fprintf(stderr, "corvane-clap-play: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint32_t> sizes = {300, 1, 555, 64, 4096, 17};
    std::size_t next = 0;
    std::vector<float> left, right;
    std::vector<double> l, r;
    for (int64_t start = 0, call = 0; start < total; ++call) {
        const int64_t end =
            std::min<int64_t>(start + sizes[static_cast<std::size_t>(call) % sizes.size()], total);
        std::vector<ClapTestHost::Event> events;
        for (; next < scene.size() && scene[next].frame < end; ++next) {
            events.push_back(scene[next].event);
            events.back().header.time = static_cast<uint32_t>(scene[next].frame - start);
        }
        clap_event_transport_t transport{};
        const bool hasTransport = transportAt(segments, start, rate, transport);
        left.clear();
        right.clear();
        const auto frames = static_cast<uint32_t>(end - start);
        if (!host.process(frames, events, hasTransport ? &transport : nullptr, left, right)) {
            std::fprintf(stderr, "corvane-clap-play: process failed at frame %lld\n",
                         static_cast<long long>(start));
            return 1;
        }
        host.serviceCallbacks();
        l.assign(left.begin(), left.end());
        r.assign(right.begin(), right.end());
        if (!out.write(l.data(), r.data(), static_cast<int>(frames), error)) {
            std::fprintf(stderr, "corvane-clap-play: %s\n", error.c_str());
            return 1;
        }
        start = end;
    }
    if (!out.commit(error)) {
        std::fprintf(stderr, "corvane-clap-play: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
