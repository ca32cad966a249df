#include "StandaloneApp.h"

#include <csignal>
#include <filesystem>
#include <glib-unix.h>
#include <iostream>
#include <wx/msgdlg.h>

#include "AlsaMessages.h"
#include "Corvane.h"
#include "CorvaneLayout.h"
#include "HostSession.h"
#include "MainFrame.h"
#include "PreferencesDialog.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "RtAudioBackend.h"
#include "RtMidiBackend.h"
#include "SettingsFile.h"
#include "SingleInstance.h"
#include "StandaloneCore.h"
#include "WxDocumentDialogs.h"

StandaloneApp::StandaloneApp() = default;

StandaloneApp::~StandaloneApp() = default;

namespace {

// A failed toolkit check is reported on stderr instead of a modal dialog that
// would stop the program until someone clicks it.
void reportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message) {
    std::cerr << "corvane: toolkit check failed at " << file << ':' << line << " in " << func
              << ": " << cond << ' ' << message << '\n';
}

// Runs from the GLib main loop: at once in the main window and in Preferences;
// GTK's message-box loop holds it back until the box is closed.
gboolean closeOnSignal(gpointer app) {
    static_cast<StandaloneApp*>(app)->requestClose();
    return G_SOURCE_CONTINUE;
}

} // namespace

bool StandaloneApp::OnInit() {
    wxSetAssertHandler(&reportAssert);
    silenceAlsaLibraryMessages();

    // One instance at a time. The lock and the socket live with the settings.
    const std::filesystem::path folder = settings_file::defaultFolder();
    instance_ = std::make_unique<SingleInstance>(folder);
    if (!instance_->claim()) {
        secondInstance_ = true;
        return true;
    }

    signalSources_[0] = g_unix_signal_add(SIGTERM, &closeOnSignal, this);
    signalSources_[1] = g_unix_signal_add(SIGINT, &closeOnSignal, this);

    core_ = std::make_unique<StandaloneCore>(folder);
    installCorvaneEditor(core_->plugin());
    const auto box = [this](long icon) {
        return [this, icon](const std::string& message, const std::string& caption) {
            wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxOK | icon,
                         frame_);
        };
    };
    dialogs_ = std::make_unique<WxDocumentDialogs>([this] { return frame_; });
    core_->start([](int driver) { return std::make_unique<RtAudioBackend>(driver); },
                 [](MidiInputQueue& queue) { return std::make_unique<RtMidiBackend>(queue); },
                 {box(wxICON_ERROR), box(wxICON_WARNING)}, *dialogs_,
                 [this] {
                     if (frame_ != nullptr) frame_->refreshEditor();
                 });

    instance_->listen();
    StandaloneCore& core = *core_;
    frame_ = new MainFrame(
        core.plugin(),
        {[this] { showPreferences(); }, [this] { shutdown(); },
         [this] { return instance_->takeRaiseRequest(); }, [&core] { core.poll(); },
         [&core](int id) { core.documentCommand(id); }, [&core] { return core.windowTitle(); },
         [this](int id) { editCommand(id); }, [&core] { return core.editMenuState(); },
         [&core](bool begins) { core.gesture(begins); }});
    frame_->Show();
    SetTopWindow(frame_);
    if (closeRequested_) CallAfter([this] { requestClose(); });
    return true;
}

int StandaloneApp::OnRun() {
    if (secondInstance_) return 0;
    return wxApp::OnRun();
}

int StandaloneApp::OnExit() {
    for (unsigned& source : signalSources_)
        if (source != 0) g_source_remove(source);
    shutdown();
    if (core_) {
        const std::string report = core_->callbackReport();
        if (!report.empty()) std::cerr << report << '\n';
    }
    instance_.reset();
    return wxApp::OnExit();
}

void StandaloneApp::showPreferences() {
    HostSession* session = core_ ? core_->session() : nullptr;
    if (session == nullptr) return;
    PreferencesModel model(*session);
    PreferencesDialog dialog(frame_, model);
    preferences_ = &dialog;
    const int button = dialog.ShowModal();
    preferences_ = nullptr;
    if (closeRequested_) {
        CallAfter([this] { requestClose(); });
        return;
    }
    if (button == prefs::kOk)
        model.ok();
    else
        model.cancel();
}

void StandaloneApp::editCommand(int id) {
    if (!core_ || frame_ == nullptr) return;
    frame_->endEditorGesture();
    if (core_->editCommand(id)) frame_->refreshEditor();
}

void StandaloneApp::requestClose() {
    closeRequested_ = true;
    if (preferences_ != nullptr) {
        preferences_->EndModal(prefs::kCancel); // closing follows when ShowModal returns
        return;
    }
    if (frame_ == nullptr) return; // closes as soon as the window exists
    closeRequested_ = false;
    frame_->Close();
}

void StandaloneApp::shutdown() {
    if (core_) core_->shutdown();
    frame_ = nullptr;
}
