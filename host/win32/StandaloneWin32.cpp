// corvane.exe: the standalone application on Win32: the window, boxes and
// dialogs around StandaloneCore, with DirectSound/WASAPI and WinMM devices.
#include <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "HostSession.h"
#include "MainWindow.h"
#include "ManualFile.h"
#include "PreferencesDialogWin32.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "RtAudioBackend.h"
#include "RtMidiBackend.h"
#include "SettingsFile.h"
#include "SingleInstance.h"
#include "StandaloneCore.h"
#include "Win32DocumentDialogs.h"
#include "win32/WindowsText.h"

namespace {

// The window a Ctrl+C, Ctrl+Break or console close asks to close, as the
// close box does. Set once the window exists; read from the handler's thread.
HWND closeTarget = nullptr;

// The system calls this on a thread of its own, so it only posts a message and leaves the closing
// to the window's thread. FALSE, before the window exists or after its loop, passes the event to
// the next handler, which by default ends the process.
BOOL WINAPI onConsoleControl(DWORD) {
    if (closeTarget == nullptr) return FALSE;
    PostMessageW(closeTarget, WM_CLOSE, 0, 0);
    return TRUE;
}

class Application {
public:
    int run();

private:
    // Null until the window exists; boxes shown during start-up then have no owner.
    HWND owner() const { return window_ ? window_->window() : nullptr; }
    StandaloneCore::MessageBox box(UINT icon) const {
        // The owner is looked up at each call, so a box function made before the window uses the
        // window once it is there. It captures `this` and must not outlive the Application.
        return [this, icon](const std::string& message, const std::string& caption) {
            MessageBoxW(owner(), windows_text::wide(message).c_str(),
                        windows_text::wide(caption).c_str(), MB_OK | icon);
        };
    }
    void showPreferences();
    void editCommand(int id);
    void readManual();

    // Members are destroyed in reverse order: the window before the core whose plugin it refers
    // to, and the core before the dialogs it was given by reference.
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<Win32DocumentDialogs> dialogs_;
    std::unique_ptr<StandaloneCore> core_;
    std::unique_ptr<MainWindow> window_;
};

int Application::run() {
    // One instance at a time. The mutex and the raise event are named after
    // files in the settings folder.
    const std::filesystem::path folder = settings_file::defaultFolder();
    instance_ = std::make_unique<SingleInstance>(folder);
    // A start that fails to claim the instance leaves here with status 0, before a core or a
    // device is created.
    if (!instance_->claim()) return 0;

    core_ = std::make_unique<StandaloneCore>(folder);
    installCorvaneEditor(core_->plugin());
    dialogs_ = std::make_unique<Win32DocumentDialogs>([this] { return owner(); });
    core_->start([](int driver) { return std::make_unique<RtAudioBackend>(driver); },
                 [](MidiInputQueue& queue) { return std::make_unique<RtMidiBackend>(queue); },
                 {box(MB_ICONERROR), box(MB_ICONWARNING)}, *dialogs_,
                 [this] {
                     // The core starts before the window is made, so a refresh may come when there
                     // is no editor yet.
                     if (window_) window_->refreshEditor();
                 });

    instance_->listen();

    // Has to come before the MainWindow below is constructed.
    MainWindow::becomeDpiAware();
    // The callbacks may hold this reference: core_ is not replaced and outlives window_.
    StandaloneCore& core = *core_;
    MainWindow::Actions actions;
    actions.preferences = [this] { showPreferences(); };
    actions.shutdown = [&core] { core.shutdown(); };
    actions.raiseRequested = [this] { return instance_->takeRaiseRequest(); };
    actions.poll = [&core] { core.poll(); };
    actions.document = [&core](int id) { core.documentCommand(id); };
    actions.title = [&core] { return core.windowTitle(); };
    actions.edit = [this](int id) { editCommand(id); };
    actions.editState = [&core] { return core.editMenuState(); };
    actions.gesture = [&core](bool begins) { core.gesture(begins); };
    actions.readManual = [this] { readManual(); };
    actions.cancelDialogs = [] { preferences_dialog::cancelNow(); };
    window_ = std::make_unique<MainWindow>(core.plugin(), std::move(actions));
    // Set before the handler is installed, so that a console event finds its window.
    closeTarget = window_->window();
    SetConsoleCtrlHandler(&onConsoleControl, TRUE);

    const int status = window_->run();
    closeTarget = nullptr;
    // In the usual case the window's close() has called this already, so shutdown() must bear a
    // second call.
    core.shutdown(); // when the loop ended without the window closing
    window_.reset();
    const std::string report = core.callbackReport();
    if (!report.empty()) std::cerr << report << std::endl;
    instance_.reset();
    return status;
}

void Application::showPreferences() {
    HostSession* session = core_ ? core_->session() : nullptr;
    if (session == nullptr || !window_) return;
    PreferencesModel model(*session);
    // The dialog only says which button ended it; the model has to be told in both cases.
    if (preferences_dialog::show(window_->window(), model) == prefs::kOk)
        model.ok();
    else
        model.cancel();
}

void Application::editCommand(int id) {
    if (!core_ || !window_) return;
    // A gesture still under way is ended first, so that undo or redo does not run in the middle of
    // it. The controls are read again only if the command reports true.
    window_->endEditorGesture();
    if (core_->editCommand(id)) window_->refreshEditor();
}

void Application::readManual() {
    // The manual is a text file: the system's program for it shows it, else Notepad.
    const auto folders = corvaneResources().folders();
    const auto file = manual::find(folders);
    if (file) {
        const std::wstring path = file->wstring();
        // ShellExecuteW reports success with a value above 32; smaller values are error codes.
        if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner(), L"open", path.c_str(), nullptr,
                                                    nullptr, SW_SHOWNORMAL)) > 32)
            return;
        // The quotes keep a path with spaces together as one argument.
        const std::wstring quoted = L"\"" + path + L"\"";
        if (reinterpret_cast<INT_PTR>(ShellExecuteW(owner(), L"open", L"notepad.exe",
                                                    quoted.c_str(), nullptr, SW_SHOWNORMAL)) > 32)
            return;
    }
    // With no folders to search, this is the bare file name. The box below appears when no manual
    // was found or when neither program could be started.
    const std::filesystem::path installed =
        (folders.empty() ? std::filesystem::path() : folders.front()) / manual::kFileName;
    box(MB_ICONINFORMATION)(manual::unavailableText(file, installed, folders), "Corvane");
}

} // namespace

int main() {
    Application app;
    return app.run();
}
