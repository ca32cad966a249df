#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DeviceSetup.h"
#include "ShowMessage.h"

class BlockAdapter;
class StepTrace;
class CallbackTimer;
class ComputerKeyboard;
class TransportKeys;
class Corvane;
class DocumentCommands;
class DocumentDialogs;
class EditHistory;
class MidiBackend;
class MidiInputQueue;
class SessionKeeper;
class SettingsStore;

// The standalone program without its window: one Corvane instrument with its
// devices, the settings and session files, the File menu's document commands
// and the edit history, started and stopped in the order the program needs.
// The front end (wxWidgets on Linux, Win32 on Windows) owns the windows and
// boxes, hands in the devices and the dialogs, and forwards the menu commands.
// User-interface thread only.
class StandaloneCore {
public:
    using MidiFactory = std::function<std::unique_ptr<MidiBackend>(MidiInputQueue& queue)>;
    struct Boxes {
        ShowMessage error;   // devices and settings
        ShowMessage warning; // the session file
    };
    // The Edit menu's items: their names ("Undo Cut off") and whether they can act.
    struct EditMenuState {
        std::string undo = "Undo";
        std::string redo = "Redo";
        bool canUndo = false;
        bool canRedo = false;
    };

    // Creates the instrument (reporting the host as "standalone"); the
    // settings and the session live in `folder`. With CORVANE_CALLBACK_STATS=1
    // in the environment every audio callback is timed (callbackReport()).
    explicit StandaloneCore(std::filesystem::path folder);
    ~StandaloneCore();
    StandaloneCore(const StandaloneCore&) = delete;
    StandaloneCore& operator=(const StandaloneCore&) = delete;

    Corvane& plugin() { return *plugin_; }
    const std::filesystem::path& folder() const;

    // Before start(): audio that cannot start is told through this box, which
    // may offer Preferences (none: the error box); a first start tries this
    // driver (none: the settings file's default).
    void setAudioProblemBox(DeviceSetup::AudioProblemBox box) { audioProblemBox_ = std::move(box); }
    void setFirstStartDriver(DeviceSetup::FirstStartDriver choose) {
        firstStartDriver_ = std::move(choose);
    }

    // Everything up to the window, in order: the settings, the audio driver
    // and the MIDI ports, the parameter reset, the audio stream, the last
    // session, the document commands and the history. `loaded` runs after a
    // File command loaded a whole state (for the editor to follow it).
    void start(DeviceSetup::BackendFactory audio, const MidiFactory& midi, Boxes boxes,
               DocumentDialogs& dialogs, std::function<void()> loaded);
    // Null before start() and after shutdown().
    DeviceSetup* devices() { return devices_.get(); }

    // Polled every 100 ms: a stream that ended by itself, session writes,
    // MIDI learn pairings to the settings file.
    void poll();
    // A File menu command (menu_ids::kNew ... kExportChain).
    void documentCommand(int id);
    // menu_ids::kUndo or kRedo; true when a step was taken back or redone.
    bool editCommand(int id);
    EditMenuState editMenuState() const;
    // The editor's gestures (IGraphics::GestureListener).
    void gesture(bool begins);
    // Quit by the user (the close box, File > Quit, Ctrl+Q): asks about unsaved
    // changes; false when the user cancelled. A signal quits without asking:
    // the session keeps the changes and the song's file.
    bool mayQuit();
    // File > Open Example: a factory song as an untitled copy.
    void openExample(const std::filesystem::path& path);
    // A song file named on the command line: opened as File > Open would,
    // after asking about unsaved changes of the session.
    void openSong(const std::filesystem::path& path);
    // The computer keyboard as a piano (ComputerKeyboard): true when the key
    // is one of it, its note (if any) then goes to the instrument like MIDI input.
    bool computerKey(int key, bool down, bool shift);
    // Tap tempo (the Enter key): from the second tap on, "Tempo" follows the
    // taps (within its range 10 to 300). True when it changed.
    bool tapTempo();
    // Space: STOP, or back from STOP to the mode it stopped (Internal Sync at
    // first). Sets the sync switches as their buttons do.
    void toggleStop();
    // "Corvane", or "NAME[*] - Corvane" once a document is named or modified.
    std::string windowTitle() const;

    // Writes the session, then stops audio and MIDI; the instrument stays.
    // Safe to call more than once.
    void shutdown();
    // The callback timing line for stderr; empty unless timing was asked for.
    std::string callbackReport() const;

    // Help > About: "Corvane 0.1.0", the year and rights holder, then "Built on Apr 29 2023".
    static std::string aboutText();

private:
    void reportLostMidi();

    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Corvane> plugin_;
    std::unique_ptr<MidiInputQueue> midiQueue_;
    std::unique_ptr<MidiInputQueue> keyQueue_; // the computer keyboard's notes
    std::unique_ptr<ComputerKeyboard> keyboard_;
    std::unique_ptr<TransportKeys> transportKeys_; // Space and Enter
    DeviceSetup::AudioProblemBox audioProblemBox_;
    DeviceSetup::FirstStartDriver firstStartDriver_;
    std::unique_ptr<BlockAdapter> adapter_;
    std::unique_ptr<CallbackTimer> callbackTimer_;
    std::unique_ptr<StepTrace> stepTrace_; // with CORVANE_STEP_TRACE=1
    std::unique_ptr<MidiBackend> midi_;
    std::unique_ptr<DeviceSetup> devices_;
    std::unique_ptr<SessionKeeper> keeper_;
    std::unique_ptr<DocumentCommands> document_;
    std::unique_ptr<EditHistory> history_;
    ShowMessage midiWarning_;
    uint64_t reportedMidiLoss_ = 0;
    uint32_t midiLearnStored_ = 0; // MidiLearn::changes() when last written to the settings
};
