#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <wx/app.h>

class DocumentDialogs;
class SingleInstance;
class MainFrame;
class StandaloneCore;

// The standalone application on wxWidgets: the window around StandaloneCore,
// with ALSA/JACK devices.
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
    void editCommand(int id);
    void shutdown();

    bool secondInstance_ = false;
    bool closeRequested_ = false;
    class PreferencesDialog* preferences_ = nullptr;
    unsigned signalSources_[2] = {0, 0};
    std::unique_ptr<OpenDialogs> openDialogs_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<DocumentDialogs> dialogs_;
    std::unique_ptr<StandaloneCore> core_;
    MainFrame* frame_ = nullptr;
    std::optional<std::filesystem::path> songToOpen_;
};
