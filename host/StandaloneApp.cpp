#include "StandaloneApp.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <glib-unix.h>
#include <iostream>
#include <string_view>
#include <wx/msgdlg.h>

#include "AlsaMessages.h"
#include "BlockAdapter.h"
#include "CallbackTimer.h"
#include "Corvane.h"
#include "CorvaneLayout.h"
#include "DocumentCommands.h"
#include "EditHistory.h"
#include "HostSession.h"
#include "InstanceLink.h"
#include "InstanceLock.h"
#include "MainFrame.h"
#include "MenuIds.h"
#include "MidiInputQueue.h"
#include "PreferencesDialog.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "RtAudioBackend.h"
#include "RtMidiBackend.h"
#include "SessionKeeper.h"
#include "SettingsFile.h"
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
    store_ = std::make_unique<SettingsStore>(settings_file::defaultFolder());
    const std::filesystem::path folder = store_->folder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    lock_ = std::make_unique<InstanceLock>();
    switch (lock_->acquire(folder / "corvane.lock")) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        // The first instance may still be starting and not listen yet; then
        // its window comes up by itself.
        InstanceLink::knock(folder / "corvane.sock");
        secondInstance_ = true;
        return true;
    case InstanceLock::Result::Unavailable:
        std::cerr << "Corvane: cannot lock " << (folder / "corvane.lock")
                  << "; a second start will not be noticed\n";
        break;
    }

    signalSources_[0] = g_unix_signal_add(SIGTERM, &closeOnSignal, this);
    signalSources_[1] = g_unix_signal_add(SIGINT, &closeOnSignal, this);

    plugin_ = std::make_unique<Corvane>();
    installCorvaneEditor(*plugin_);
    plugin_->setHost("standalone");
    midiQueue_ = std::make_unique<MidiInputQueue>();
    adapter_ = std::make_unique<BlockAdapter>(*plugin_, *midiQueue_);
    // For measurements: how long each audio callback takes, printed at exit.
    if (const char* stats = std::getenv("CORVANE_CALLBACK_STATS");
        stats != nullptr && std::string_view(stats) == "1") {
        callbackTimer_ = std::make_unique<CallbackTimer>();
        adapter_->setTimer(callbackTimer_.get());
    }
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
    // The state New returns to: the start-up defaults, before any session.
    const std::string defaults = plugin_->saveState();
    session_->startAudio();

    // The last session comes back after the stream has started, so that the
    // stream's own reset does not undo any of it.
    const auto showBox = [this](const std::string& message, const std::string& caption) {
        wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption),
                     wxOK | wxICON_WARNING, frame_);
    };
    keeper_ = std::make_unique<SessionKeeper>(*plugin_, folder, showBox);
    keeper_->restore();
    dialogs_ = std::make_unique<WxDocumentDialogs>([this] { return frame_; });
    document_ = std::make_unique<DocumentCommands>(*plugin_, *dialogs_, defaults, [this] {
        if (frame_ != nullptr) frame_->refreshEditor();
    });
    // What the musician edits from here on can be taken back; the restored
    // session is where the history starts.
    history_ = std::make_unique<EditHistory>(*plugin_);
    document_->setHistory(history_.get());

    link_ = std::make_unique<InstanceLink>();
    link_->listen(folder / "corvane.sock");
    frame_ = new MainFrame(
        *plugin_, {[this] { showPreferences(); }, [this] { shutdown(); },
                   [this] { return link_->takeRaiseRequest(); },
                   [this] {
                       if (session_) session_->checkStream();
                       if (keeper_) keeper_->poll(SessionKeeper::Clock::now());
                   },
                   [this](int id) { documentCommand(id); },
                   [this] { return document_ ? document_->windowTitle() : std::string("Corvane"); },
                   [this](int id) { editCommand(id); },
                   [this] {
                       MainFrame::EditMenuState state;
                       if (!history_) return state;
                       state = {history_->undoLabel(), history_->redoLabel(), history_->canUndo(),
                                history_->canRedo()};
                       return state;
                   },
                   [this](bool begins) {
                       if (!history_) return;
                       if (begins)
                           history_->beginGesture();
                       else
                           history_->endGesture();
                   }});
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
    if (callbackTimer_ && plugin_)
        std::cerr << callbackTimer_->report(static_cast<int>(plugin_->sampleRate())) << '\n';
    link_.reset();
    lock_.reset();
    return wxApp::OnExit();
}

void StandaloneApp::showPreferences() {
    if (!session_) return;
    PreferencesModel model(*session_);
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

void StandaloneApp::documentCommand(int id) {
    if (!document_) return;
    switch (id) {
    case menu_ids::kNew:
        return document_->newDocument();
    case menu_ids::kOpen:
        return document_->open();
    case menu_ids::kSave:
        document_->save();
        return;
    case menu_ids::kSaveAs:
        document_->saveAs();
        return;
    case menu_ids::kExportPattern:
        return document_->exportPattern();
    case menu_ids::kExportChain:
        return document_->exportChain();
    default:
        return;
    }
}

void StandaloneApp::editCommand(int id) {
    if (!history_ || frame_ == nullptr) return;
    frame_->endEditorGesture();
    const bool done = id == menu_ids::kUndo ? history_->undo() : history_->redo();
    if (done) frame_->refreshEditor();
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
    // Whatever was made last goes to the session file before anything stops.
    if (keeper_) keeper_->saveNow();
    keeper_.reset();
    if (document_) document_->setHistory(nullptr);
    history_.reset();
    document_.reset();
    // Audio and MIDI stop before the instrument goes away.
    session_.reset();
    midi_.reset();
    frame_ = nullptr;
}
