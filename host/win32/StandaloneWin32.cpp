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
#include "DeviceSetup.h"
#include "MainWindow.h"
#include "ManualFile.h"
#include "PreferencesDialogWin32.h"
#include "PreferencesIds.h"
#include "PreferencesModel.h"
#include "SettingsFile.h"
#include "StandaloneCore.h"
#include "StandaloneStartup.h"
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
    HWND owner() const { return window_ ? window_->window() : nullptr; }
    ShowMessage box(UINT icon) const {
        return [this, icon](const std::string& message, const std::string& caption) {
            MessageBoxW(owner(), windows_text::wide(message).c_str(),
                        windows_text::wide(caption).c_str(), MB_OK | icon);
        };
    }
    void showPreferences();
    void readManual();

    std::unique_ptr<Win32DocumentDialogs> dialogs_;
    std::unique_ptr<StandaloneStartup> startup_;
    StandaloneCore* core_ = nullptr; // the startup's, once started
    std::unique_ptr<MainWindow> window_;
};

int Application::run() {
    // One instance at a time. The mutex and the raise event are named after
    // files in the settings folder.
    startup_ = std::make_unique<StandaloneStartup>(settings_file::defaultFolder());
    if (!startup_->claim()) return 0;

    dialogs_ = std::make_unique<Win32DocumentDialogs>([this] { return owner(); });
    StandaloneStartup::FrontEnd frontEnd;
    frontEnd.boxes = {box(MB_ICONERROR), box(MB_ICONWARNING)};
    frontEnd.dialogs = dialogs_.get();
    frontEnd.loaded = [this] {
        if (window_) window_->refreshEditor();
    };
    StandaloneCore& core = startup_->start(std::move(frontEnd));
    core_ = &core;

    MainWindow::becomeDpiAware();
    MainWindow::Actions actions = startup_->windowActions(
        [this] {
            if (window_) window_->endEditorGesture();
        },
        [this] {
            if (window_) window_->refreshEditor();
        });
    actions.preferences = [this] { showPreferences(); };
    actions.readManual = [this] { readManual(); };
    actions.cancelDialogs = [] { preferences_dialog::cancelNow(); };
    window_ = std::make_unique<MainWindow>(core.plugin(), std::move(actions));
    closeTarget = window_->window();
    SetConsoleCtrlHandler(&onConsoleControl, TRUE);

    const int status = window_->run();
    closeTarget = nullptr;
    core.shutdown(); // when the loop ended without the window closing
    window_.reset();
    const std::string report = core.callbackReport();
    if (!report.empty()) std::cerr << report << std::endl;
    startup_->releaseInstance();
    return status;
}

void Application::showPreferences() {
    DeviceSetup* devices = core_ ? core_->devices() : nullptr;
    if (devices == nullptr || !window_) return;
    PreferencesModel model(*devices);
    if (preferences_dialog::show(window_->window(), model) == prefs::kOk)
        model.ok();
    else
        model.cancel();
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
