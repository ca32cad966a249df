// corvane-vst3-play: loads corvane.vst3 in the VST3 test host and plays the
// fixed scene of PlayTool.h, the one corvane-clap-play plays, into a 64-bit
// float WAV file. The same scene through the CLAP plug-in, and through the
// Windows build under Wine, must play alike.
//
// usage: corvane-vst3-play BUNDLE OUT.wav [RATE]
//        corvane-vst3-play BUNDLE --gui SECONDS     (Windows)
// The second form embeds the plug-in's editor (IPlugView) in a window
// "Corvane VST3 test host", as a Windows host does, and keeps it on screen
// for SECONDS.

#include <vector>

#include "Corvane.h"
#include "PlayTool.h"
#include "Vst3CallInput.h"
#include "Vst3TestHost.h"
#include "Win32HostWindow.h"

namespace {

struct Vst3Play {
    using Host = Vst3TestHost;
    static constexpr const char* kTool = "corvane-vst3-play";
    static constexpr const char* kPluginWord = "BUNDLE";

    // The settings before the stream starts, as the state a host restores.
    static bool applySettings(Vst3TestHost& host, const PlayScene& scene) {
        Corvane settings;
        settings.parameterReset();
        for (const auto& [index, value] : scene.settings)
            settings.setParameterFromUser(index, value);
        return host.loadState(settings.saveState());
    }

    static bool process(Vst3TestHost& host, const PlayScene& scene, double rate, const Call& call,
                        std::vector<float>& left, std::vector<float>& right) {
        v3_process_context context{};
        const bool hasContext = scene.hasTransportAt(call.start);
        if (hasContext) context = vst3_input::contextAt(scene.transport, call.start, rate);
        return host.process(static_cast<int32_t>(call.frames), vst3_input::notesOf(call),
                            vst3_input::pointsOf(call), hasContext ? &context : nullptr, left,
                            right);
    }

#ifdef _WIN32
    static int showEditor(Vst3TestHost& host, double seconds) {
        v3_plugin_view** view = host.createView();
        if (view == nullptr) return playFailed(kTool, "the plug-in offers no editor");
        v3_view_rect rect{};
        vst3::methods(view).get_size(view, &rect);
        Win32HostWindow window(L"CorvaneVst3TestHost", L"Corvane VST3 test host",
                               rect.right - rect.left, rect.bottom - rect.top);
        if (window.handle() == nullptr || !host.attachView(view, window.handle()))
            return playFailed(kTool, "the editor could not be embedded");
        window.showFor(seconds, [] {});
        host.removeView(view);
        return 0;
    }
#endif
};

} // namespace

int main(int argc, char** argv) {
    return playToolMain<Vst3Play>(argc, argv);
}
