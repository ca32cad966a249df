#include "StandaloneApp.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <wx/msgdlg.h>
#include <wx/snglinst.h>

#include "AlsaMessages.h"
#include "BlockAdapter.h"
#include "Corvane.h"
#include "CorvaneLayout.h"
#include "HostSession.h"
#include "InstanceLink.h"
#include "MainFrame.h"
#include "MidiInputQueue.h"
#include "PreferencesDialog.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "RtAudioBackend.h"
#include "RtMidiBackend.h"
#include "SettingsFile.h"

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

void closeOnSignal(int) {
    static_cast<StandaloneApp*>(wxTheApp)->requestClose();
}

} // namespace

bool StandaloneApp::OnInit() {
    wxSetAssertHandler(&reportAssert);
    silenceAlsaLibraryMessages();

    // One instance at a time. The lock and the socket live with the settings.
    store_ = std::make_unique<SettingsStore>(settings_file::defaultFolder());
    const std::filesystem::path folder = store_->folder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    checker_ = std::make_unique<wxSingleInstanceChecker>();
    if (checker_->Create("corvane.lock", wxString::FromUTF8(folder.string())) &&
        checker_->IsAnotherRunning()) {
        InstanceLink::knock(folder / "corvane.sock");
        secondInstance_ = true;
        return true;
    }

    SetSignalHandler(SIGTERM, &closeOnSignal);
    SetSignalHandler(SIGINT, &closeOnSignal);
    modal_ = true; // the device error box may appear during start-up

    plugin_ = std::make_unique<Corvane>();
    installCorvaneEditor(*plugin_);
    plugin_->setHost("standalone");
    midiQueue_ = std::make_unique<MidiInputQueue>();
    adapter_ = std::make_unique<BlockAdapter>(*plugin_, *midiQueue_);
    midi_ = std::make_unique<RtMidiBackend>(*midiQueue_);
    session_ = std::make_unique<HostSession>(
        *plugin_, *adapter_, [](int driver) { return std::make_unique<RtAudioBackend>(driver); },
        *midi_, store_.get(),
        [this](const std::string& message, const std::string& caption) {
            wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption),
                         wxOK | wxICON_ERROR, frame_);
        });

    session_->loadSettings();
    session_->createAudioBackend();
    session_->openMidiInput();
    session_->openMidiOutput();
    plugin_->parameterReset();
    session_->startAudio();

    link_ = std::make_unique<InstanceLink>();
    link_->listen(folder / "corvane.sock");
    frame_ = new MainFrame(*plugin_, {[this] { showPreferences(); }, [this] { shutdown(); },
                                      [this] { return link_->takeRaiseRequest(); }});
    frame_->Show();
    SetTopWindow(frame_);
    modal_ = false;
    if (closeRequested_) CallAfter([this] { requestClose(); });
    return true;
}

int StandaloneApp::OnRun() {
    if (secondInstance_) return 0;
    return wxApp::OnRun();
}

int StandaloneApp::OnExit() {
    shutdown();
    link_.reset();
    checker_.reset();
    return wxApp::OnExit();
}

void StandaloneApp::showPreferences() {
    if (!session_) return;
    PreferencesModel model(*session_);
    PreferencesDialog dialog(frame_, model);
    modal_ = true;
    const int button = dialog.ShowModal();
    modal_ = false;
    if (button == prefs::kOk)
        model.ok();
    else
        model.cancel();
    if (closeRequested_) CallAfter([this] { requestClose(); });
}

void StandaloneApp::requestClose() {
    if (modal_) {
        closeRequested_ = true;
        return;
    }
    closeRequested_ = false;
    if (frame_ != nullptr) frame_->Close();
}

void StandaloneApp::shutdown() {
    // Audio and MIDI stop before the instrument goes away.
    session_.reset();
    midi_.reset();
    frame_ = nullptr;
}
