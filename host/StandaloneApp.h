#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <wx/app.h>

class DocumentDialogs;
class MainFrame;
class StandaloneCore;
class StandaloneStartup;

// The standalone application on wxWidgets: the window, boxes and dialogs
// around StandaloneCore (started by StandaloneStartup), with ALSA/JACK devices.
class StandaloneApp final : public wxApp {
public:
    StandaloneApp();
    ~StandaloneApp() override;

    // A song file to open after start (from the command line).
    void setSongToOpen(std::optional<std::filesystem::path> song) { songToOpen_ = std::move(song); }

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // SIGTERM and SIGINT close the main window without asking about unsaved
    // changes (the session keeps them); an open dialog or message box is
    // dismissed first, as its close box would.
    void requestClose();

private:
    class OpenDialogs;
    void showPreferences();
    void shutdown();

    bool secondInstance_ = false;
    bool closeRequested_ = false;
    class PreferencesDialog* preferences_ = nullptr;
    unsigned signalSources_[2] = {0, 0};
    std::unique_ptr<OpenDialogs> openDialogs_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    std::unique_ptr<StandaloneStartup> startup_;
    StandaloneCore* core_ = nullptr; // the startup's, once started
    MainFrame* frame_ = nullptr;
    std::optional<std::filesystem::path> songToOpen_;
};
