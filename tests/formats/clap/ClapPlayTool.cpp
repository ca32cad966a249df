// corvane-clap-play: loads a CLAP plug-in file in the test host and plays
// the fixed scene of PlayTool.h into a 64-bit float WAV file. The same scene
// played by the Linux build and by the Windows build under Wine shows that
// the Windows DLL loads and plays like the Linux plug-in.
//
// usage: corvane-clap-play PLUGIN.clap OUT.wav [RATE]
//        corvane-clap-play PLUGIN.clap --gui SECONDS     (Windows)
// The second form embeds the plug-in's editor in a window "Corvane CLAP test
// host" through the gui extension, as a Windows host does, and keeps it on
// screen for SECONDS (scripts/test-windows-app compares it with the editor
// drawn headless).

#include <vector>

#include "ClapTestHost.h"
#include "PlayTool.h"
#include "Win32HostWindow.h"

namespace {

struct ClapPlay {
    using Host = ClapTestHost;
    static constexpr const char* kTool = "corvane-clap-play";
    static constexpr const char* kPluginWord = "PLUGIN.clap";

    // Flushed before activation, as a host restoring a session does.
    static bool applySettings(ClapTestHost& host, const PlayScene& scene) {
        std::vector<ClapTestHost::Event> settings;
        for (const auto& [index, value] : scene.settings)
            settings.push_back(ClapTestHost::paramValue(0, static_cast<clap_id>(index), value));
        host.flushParams(settings);
        return true;
    }

    static bool process(ClapTestHost& host, const PlayScene& scene, double rate, const Call& call,
                        std::vector<float>& left, std::vector<float>& right) {
        clap_event_transport_t transport{};
        const bool hasTransport = transportAt(scene, call.start, rate, transport);
        if (!host.process(static_cast<uint32_t>(call.frames), ClapTestHost::eventsOf(call),
                          hasTransport ? &transport : nullptr, left, right))
            return false;
        host.serviceCallbacks();
        return true;
    }

    // The transport at a call's start, as a CLAP host reports it; none
    // before the scene's first segment.
    static bool transportAt(const PlayScene& scene, int64_t frame, double rate,
                            clap_event_transport_t& t) {
        if (!scene.hasTransportAt(frame)) return false;
        const TransportSegment& s = segmentAt(scene.transport, frame);
        t = {};
        t.header.size = sizeof t;
        t.header.type = CLAP_EVENT_TRANSPORT;
        t.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                  (s.running ? CLAP_TRANSPORT_IS_PLAYING : 0);
        t.tempo = s.tempo;
        t.song_pos_beats = static_cast<clap_beattime>(beatAt(scene.transport, frame, rate) *
                                                      static_cast<double>(CLAP_BEATTIME_FACTOR));
        return true;
    }

#ifdef _WIN32
    // Shows the editor in a top-level window of its own for `seconds`,
    // running the window's messages and the plug-in's main-thread callbacks.
    static int showEditor(ClapTestHost& host, double seconds) {
        const clap_plugin_t* plugin = host.plugin();
        const clap_plugin_gui_t* gui = host.gui();
        if (gui == nullptr || !gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false) ||
            !gui->create(plugin, CLAP_WINDOW_API_WIN32, false))
            return playFailed(kTool, "the plug-in offers no Win32 editor");
        uint32_t width = 0, height = 0;
        if (!gui->get_size(plugin, &width, &height))
            return playFailed(kTool, "the editor has no size");
        Win32HostWindow window(L"CorvaneClapTestHost", L"Corvane CLAP test host",
                               static_cast<int>(width), static_cast<int>(height));
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_WIN32;
        parent.win32 = window.handle();
        if (window.handle() == nullptr || !gui->set_parent(plugin, &parent) || !gui->show(plugin))
            return playFailed(kTool, "the editor could not be embedded");
        window.showFor(seconds, [&] { host.serviceCallbacks(); });
        gui->destroy(plugin);
        return 0;
    }
#endif
};

} // namespace

int main(int argc, char** argv) {
    return playToolMain<ClapPlay>(argc, argv);
}
