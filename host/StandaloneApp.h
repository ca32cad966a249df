#pragma once

#include <memory>
#include <wx/app.h>

class BlockAdapter;
class CallbackTimer;
class Corvane;
class DocumentCommands;
class DocumentDialogs;
class EditHistory;
class SessionKeeper;
class HostSession;
class InstanceLink;
class InstanceLock;
class MainFrame;
class MidiInputQueue;
class RtMidiBackend;
class SettingsStore;

// The standalone application: one Corvane instrument with its audio and MIDI
// devices and its window.
class StandaloneApp final : public wxApp {
public:
    StandaloneApp();
    ~StandaloneApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // SIGTERM and SIGINT close the main window as its close box does; an open
    // Preferences dialog is cancelled first. During a message box (the device
    // error box, About) the request waits until the box is closed.
    void requestClose();

private:
    void showPreferences();
    void documentCommand(int id);
    void editCommand(int id);
    void shutdown();

    bool secondInstance_ = false;
    bool closeRequested_ = false;
    class PreferencesDialog* preferences_ = nullptr;
    unsigned signalSources_[2] = {0, 0};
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
    MainFrame* frame_ = nullptr;
};
