#include "StandaloneApp.h"

#include <algorithm>
#include <csignal>
#include <dlfcn.h>
#include <filesystem>
#include <glib-unix.h>
#include <iostream>
#include <vector>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "AlsaMessages.h"
#include "Corvane.h"
#include "DeviceSetup.h"
#include "Drivers.h"
#include "JackProbe.h"
#include "MainFrame.h"
#include "PreferencesDialog.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "SettingsFile.h"
#include "StandaloneCore.h"
#include "StandaloneStartup.h"
#include "WxDocumentDialogs.h"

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

// Every modal dialog the program shows (message boxes, file choosers,
// Preferences), innermost last, so that a signal can dismiss them.
class StandaloneApp::OpenDialogs final : public wxModalDialogHook {
public:
    OpenDialogs() { Register(); }
    ~OpenDialogs() override { Unregister(); }
    wxDialog* innermost() const { return open_.empty() ? nullptr : open_.back(); }

protected:
    int Enter(wxDialog* dialog) override {
        open_.push_back(dialog);
        return wxID_NONE; // shown as usual
    }
    void Exit(wxDialog* dialog) override {
        open_.erase(std::remove(open_.begin(), open_.end(), dialog), open_.end());
    }

private:
    std::vector<wxDialog*> open_;
};

StandaloneApp::StandaloneApp() = default;

StandaloneApp::~StandaloneApp() = default;

namespace {

// Closes a modal dialog as its close box would. The toolkit's own message
// boxes and file choosers run a loop of GTK's that wxWidgets cannot end; GTK
// is asked for that dialog's "deleted" answer instead, looked up in the
// toolkit already loaded so that the program needs no GTK headers.
void dismiss(wxDialog* dialog) {
    if (dynamic_cast<wxMessageDialogBase*>(dialog) != nullptr ||
        dynamic_cast<wxFileDialogBase*>(dialog) != nullptr) {
        using Respond = void (*)(void*, int);
        static const auto respond =
            reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        constexpr int kDeleted = -4; // GTK_RESPONSE_DELETE_EVENT
        if (respond != nullptr && dialog->GetHandle() != nullptr)
            respond(dialog->GetHandle(), kDeleted);
        return;
    }
    dialog->EndModal(wxID_CANCEL);
}

} // namespace

bool StandaloneApp::OnInit() {
    wxSetAssertHandler(&reportAssert);
    openDialogs_ = std::make_unique<OpenDialogs>();
    silenceAlsaLibraryMessages();

    // One instance at a time. The lock and the socket live with the settings.
    startup_ = std::make_unique<StandaloneStartup>(settings_file::defaultFolder());
    if (!startup_->claim()) {
        secondInstance_ = true;
        if (songToOpen_)
            std::cerr << "corvane: Corvane is running already (its window is raised); open "
                      << songToOpen_->string() << " there with File > Open\n";
        return true;
    }

    signalSources_[0] = g_unix_signal_add(SIGTERM, &closeOnSignal, this);
    signalSources_[1] = g_unix_signal_add(SIGINT, &closeOnSignal, this);

    const auto box = [this](long icon) {
        return [this, icon](const std::string& message, const std::string& caption) {
            wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption), wxOK | icon,
                         frame_);
        };
    };
    dialogs_ = std::make_unique<WxDocumentDialogs>([this] { return frame_; });
    StandaloneStartup::FrontEnd frontEnd;
    frontEnd.boxes = {box(wxICON_ERROR), box(wxICON_WARNING)};
    frontEnd.dialogs = dialogs_.get();
    frontEnd.loaded = [this] {
        if (frame_ != nullptr) frame_->refreshEditor();
    };
    // Audio that cannot start says what was tried, and leads into Preferences.
    frontEnd.audioProblem = [this](const std::string& message) {
        wxMessageDialog dialog(frame_, wxString::FromUTF8(message), DeviceSetup::kNoDeviceCaption,
                               wxYES_NO | wxNO_DEFAULT | wxICON_ERROR);
        dialog.SetYesNoLabels("Open &Preferences...", "&Close");
        if (dialog.ShowModal() == wxID_YES) CallAfter([this] { showPreferences(); });
    };
    // A first start uses the sound server the desktop runs (PipeWire and
    // JACK answer as JACK), else ALSA's default device.
    frontEnd.firstStartDriver = [] {
        return jackServerClock() ? drivers::kLowLatency : drivers::kValues[0];
    };
    core_ = &startup_->start(std::move(frontEnd));

    WindowActions actions = startup_->windowActions(
        [this] {
            if (frame_ != nullptr) frame_->endEditorGesture();
        },
        [this] {
            if (frame_ != nullptr) frame_->refreshEditor();
        });
    actions.preferences = [this] { showPreferences(); };
    actions.shutdown = [this] { shutdown(); };
    frame_ = new MainFrame(core_->plugin(), std::move(actions));
    frame_->Show();
    SetTopWindow(frame_);
    // A song named on the command line opens once the window is there to ask
    // about the session's unsaved changes over.
    if (songToOpen_)
        CallAfter([this] {
            if (core_ && songToOpen_) core_->openSong(*songToOpen_);
        });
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
    openDialogs_.reset();
    shutdown();
    if (core_) {
        const std::string report = core_->callbackReport();
        if (!report.empty()) std::cerr << report << '\n';
    }
    if (startup_) startup_->releaseInstance();
    return wxApp::OnExit();
}

void StandaloneApp::showPreferences() {
    DeviceSetup* devices = core_ ? core_->devices() : nullptr;
    if (devices == nullptr) return;
    PreferencesModel model(*devices);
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

void StandaloneApp::requestClose() {
    closeRequested_ = true;
    if (preferences_ != nullptr) {
        preferences_->EndModal(prefs::kCancel); // closing follows when ShowModal returns
        return;
    }
    if (wxDialog* open = openDialogs_ ? openDialogs_->innermost() : nullptr) {
        // A box must not hold the end back (a logout waits for it): it is
        // dismissed as if cancelled, and closing is tried again once it has gone.
        dismiss(open);
        CallAfter([this] {
            if (closeRequested_) requestClose();
        });
        return;
    }
    if (frame_ == nullptr) return; // closes as soon as the window exists
    closeRequested_ = false;
    frame_->Close(true); // a signal does not ask: the session keeps every change
}

void StandaloneApp::shutdown() {
    if (core_) core_->shutdown();
    frame_ = nullptr;
}
