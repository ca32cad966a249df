// corvane.exe: the standalone application on Win32. One Corvane instrument
// with its audio and MIDI devices and its window; the device rules, settings,
// session and File menu commands are the toolkit-free host classes.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "BlockAdapter.h"
#include "CallbackTimer.h"
#include "Corvane.h"
#include "CorvaneLayout.h"
#include "DocumentCommands.h"
#include "EditHistory.h"
#include "HostSession.h"
#include "InstanceLink.h"
#include "InstanceLock.h"
#include "MainWindow.h"
#include "ManualFile.h"
#include "MenuIds.h"
#include "MidiInputQueue.h"
#include "PreferencesDialogWin32.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "RtAudioBackend.h"
#include "RtMidiBackend.h"
#include "SessionKeeper.h"
#include "SettingsFile.h"
#include "Win32DocumentDialogs.h"
#include "win32/WindowsText.h"

namespace {

// The window a Ctrl+C, Ctrl+Break or console close asks to close, as the
// close box does. Set once the window exists; read from the handler's thread.
HWND closeTarget = nullptr;

BOOL WINAPI onConsoleControl(DWORD) {
    if (closeTarget == nullptr) return FALSE;
    PostMessageW(closeTarget, WM_CLOSE, 0, 0);
    return TRUE;
}

class Application {
public:
    int run();

private:
    void messageBox(const std::string& message, const std::string& caption, UINT icon) const {
        MessageBoxW(window_ ? window_->window() : nullptr, windows_text::wide(message).c_str(),
                    windows_text::wide(caption).c_str(), MB_OK | icon);
    }
    void showPreferences();
    void documentCommand(int id);
    void editCommand(int id);
    void readManual();
    void shutdown();

    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<InstanceLink> link_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Corvane> plugin_;
    std::unique_ptr<MidiInputQueue> midiQueue_;
    std::unique_ptr<BlockAdapter> adapter_;
    std::unique_ptr<CallbackTimer> callbackTimer_; // CORVANE_CALLBACK_STATS=1
    std::unique_ptr<RtMidiBackend> midi_;
    std::unique_ptr<HostSession> session_;
    std::unique_ptr<SessionKeeper> keeper_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    std::unique_ptr<DocumentCommands> document_;
    std::unique_ptr<EditHistory> history_;
    std::unique_ptr<MainWindow> window_;
};

int Application::run() {
    // One instance at a time. The mutex and the raise event are named after
    // files in the settings folder.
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
        return 0;
    case InstanceLock::Result::Unavailable:
        std::cerr << "Corvane: cannot create the single-instance mutex; a second start will "
                     "not be noticed\n";
        break;
    }

    plugin_ = std::make_unique<Corvane>();
    installCorvaneEditor(*plugin_);
    plugin_->setHost("standalone");
    midiQueue_ = std::make_unique<MidiInputQueue>();
    adapter_ = std::make_unique<BlockAdapter>(*plugin_, *midiQueue_);
    // For measurements: how many audio callbacks ran and how long they took, printed at exit.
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
            messageBox(message, caption, MB_ICONERROR);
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
    keeper_ = std::make_unique<SessionKeeper>(
        *plugin_, folder, [this](const std::string& message, const std::string& caption) {
            messageBox(message, caption, MB_ICONWARNING);
        });
    keeper_->restore();
    dialogs_ = std::make_unique<Win32DocumentDialogs>(
        [this] { return window_ ? window_->window() : HWND{}; });
    document_ = std::make_unique<DocumentCommands>(*plugin_, *dialogs_, defaults, [this] {
        if (window_) window_->refreshEditor();
    });
    history_ = std::make_unique<EditHistory>(*plugin_);
    document_->setHistory(history_.get());

    link_ = std::make_unique<InstanceLink>();
    link_->listen(folder / "corvane.sock");

    MainWindow::becomeDpiAware();
    MainWindow::Actions actions;
    actions.preferences = [this] { showPreferences(); };
    actions.shutdown = [this] { shutdown(); };
    actions.raiseRequested = [this] { return link_->takeRaiseRequest(); };
    actions.poll = [this] {
        if (session_) session_->checkStream();
        if (keeper_) keeper_->poll(SessionKeeper::Clock::now());
    };
    actions.document = [this](int id) { documentCommand(id); };
    actions.title = [this] {
        return document_ ? document_->windowTitle() : std::string("Corvane");
    };
    actions.edit = [this](int id) { editCommand(id); };
    actions.editState = [this] {
        MainWindow::EditMenuState state;
        if (history_)
            state = {history_->undoLabel(), history_->redoLabel(), history_->canUndo(),
                     history_->canRedo()};
        return state;
    };
    actions.gesture = [this](bool begins) {
        if (!history_) return;
        if (begins)
            history_->beginGesture();
        else
            history_->endGesture();
    };
    actions.readManual = [this] { readManual(); };
    actions.cancelDialogs = [] { preferences_dialog::cancelNow(); };
    window_ = std::make_unique<MainWindow>(*plugin_, std::move(actions));
    closeTarget = window_->window();
    SetConsoleCtrlHandler(&onConsoleControl, TRUE);

    const int status = window_->run();
    closeTarget = nullptr;
    shutdown(); // when the loop ended without the window closing
    window_.reset();
    if (callbackTimer_)
        std::cerr << callbackTimer_->report(static_cast<int>(plugin_->sampleRate())) << std::endl;
    link_.reset();
    lock_.reset();
    return status;
}

void Application::showPreferences() {
    if (!session_ || !window_) return;
    PreferencesModel model(*session_);
    if (preferences_dialog::show(window_->window(), model) == prefs::kOk)
        model.ok();
    else
        model.cancel();
}

void Application::documentCommand(int id) {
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

void Application::editCommand(int id) {
    if (!history_ || !window_) return;
    window_->endEditorGesture();
    const bool done = id == menu_ids::kUndo ? history_->undo() : history_->redo();
    if (done) window_->refreshEditor();
}

void Application::readManual() {
    // The manual is a text file: the system's program for it shows it, else Notepad.
    const auto folders = corvaneResources().folders();
    const auto file = manual::find(folders);
    if (file) {
        const HWND owner = window_ ? window_->window() : nullptr;
        const std::wstring path = file->wstring();
        if (reinterpret_cast<INT_PTR>(
                ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32)
            return;
        const std::wstring quoted = L"\"" + path + L"\"";
        if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", L"notepad.exe", quoted.c_str(),
                                                    nullptr, SW_SHOWNORMAL)) > 32)
            return;
    }
    const std::filesystem::path installed =
        (folders.empty() ? std::filesystem::path() : folders.front()) / manual::kFileName;
    messageBox(manual::unavailableText(file, installed, folders), "Corvane", MB_ICONINFORMATION);
}

void Application::shutdown() {
    // Whatever was made last goes to the session file before anything stops.
    if (keeper_) keeper_->saveNow();
    keeper_.reset();
    if (document_) document_->setHistory(nullptr);
    history_.reset();
    document_.reset();
    // Audio and MIDI stop before the instrument goes away.
    session_.reset();
    midi_.reset();
}

} // namespace

int main() {
    Application app;
    return app.run();
}
