#include "StandaloneCore.h"

#include <cstdio>

#include <cstdlib>
#include <string_view>

#include "BlockAdapter.h"
#include "CallbackTimer.h"
#include "ComputerKeyboard.h"
#include "Corvane.h"
#include "DocumentCommands.h"
#include "EditHistory.h"
#include "MenuIds.h"
#include "MidiBackend.h"
#include "MidiInputQueue.h"
#include "ParameterIds.h"
#include "SessionKeeper.h"
#include "SettingsFile.h"
#include "StateFingerprint.h"
#include "StepTrace.h"
#include "TransportKeys.h"

StandaloneCore::StandaloneCore(std::filesystem::path folder)
    : store_(std::make_unique<SettingsStore>(std::move(folder))),
      plugin_(std::make_unique<Corvane>()), midiQueue_(std::make_unique<MidiInputQueue>()),
      keyQueue_(std::make_unique<MidiInputQueue>()),
      keyboard_(std::make_unique<ComputerKeyboard>()),
      transportKeys_(std::make_unique<TransportKeys>(*plugin_, [this](bool b) { gesture(b); })),
      adapter_(std::make_unique<BlockAdapter>(*plugin_, *midiQueue_)) {
    adapter_->setSecondInput(keyQueue_.get());
    // A transport without bar and beat (JACK's without a timebase master)
    // counts its frames at the "Tempo" knob.
    adapter_->setTempoParameter(param::kTempo);
    // For measurements: how many audio callbacks ran and how long each took.
    if (const char* stats = std::getenv("CORVANE_CALLBACK_STATS");
        stats != nullptr && std::string_view(stats) == "1") {
        callbackTimer_ = std::make_unique<CallbackTimer>();
        adapter_->setTimer(callbackTimer_.get());
    }
    // For measurements: every step played, with the transport frame it fell on.
    if (const char* trace = std::getenv("CORVANE_STEP_TRACE");
        trace != nullptr && std::string_view(trace) == "1") {
        stepTrace_ = std::make_unique<StepTrace>(*plugin_);
        adapter_->setBlockObserver(stepTrace_.get());
    }
}

StandaloneCore::~StandaloneCore() {
    shutdown();
}

const std::filesystem::path& StandaloneCore::folder() const {
    return store_->folder();
}

void StandaloneCore::start(DeviceSetup::BackendFactory audio, const MidiFactory& midi, Boxes boxes,
                           DocumentDialogs& dialogs, std::function<void()> loaded) {
    midi_ = midi(*midiQueue_);
    devices_ = std::make_unique<DeviceSetup>(*plugin_, *adapter_, std::move(audio), *midi_,
                                             store_.get(), std::move(boxes.error));
    devices_->setFirstStartDriver(firstStartDriver_);
    devices_->setAudioProblemBox(audioProblemBox_);
    devices_->loadSettings();
    // The knobs' controllers belong to this set-up, not to a song: they come
    // from the settings, and songs neither carry nor change them.
    plugin_->setMidiLearnInState(false);
    plugin_->midiLearn().readText(devices_->settings().midiLearn);
    midiLearnStored_ = plugin_->midiLearn().changes();
    devices_->createAudioBackend();
    devices_->openMidiInput();
    // Corvane sends no MIDI: no output port is opened (the stored choice stays in the file).
    plugin_->parameterReset();
    // The state New returns to: the start-up defaults, before any session.
    const std::string defaults = plugin_->saveState();
    devices_->startAudio();

    // The last session comes back after the stream has started, so that the
    // stream's own reset does not undo any of it.
    midiWarning_ = boxes.warning;
    keeper_ = std::make_unique<SessionKeeper>(*plugin_, store_->folder(), std::move(boxes.warning));
    keeper_->restore();
    keeper_->setChangeProbe([this] { return stateFingerprint(*plugin_); });
    document_ = std::make_unique<DocumentCommands>(*plugin_, dialogs, defaults, std::move(loaded));
    // The song file the session belongs to, and whether it was modified.
    document_->restoreSessionRecord(keeper_->restoredDocumentRecord());
    keeper_->setDocumentRecord([this] { return document_->sessionRecord(); });
    // What the musician edits from here on can be taken back; the restored
    // session is where the history starts.
    history_ = std::make_unique<EditHistory>(*plugin_);
    document_->setHistory(history_.get());
}

void StandaloneCore::poll() {
    if (devices_) devices_->checkStream();
    if (keeper_) keeper_->poll(SessionKeeper::Clock::now());
    if (devices_ && plugin_->midiLearn().changes() != midiLearnStored_) {
        midiLearnStored_ = plugin_->midiLearn().changes();
        devices_->storeMidiLearn(plugin_->midiLearn().text());
    }
    reportLostMidi();
    if (stepTrace_) stepTrace_->print(stderr);
}

void StandaloneCore::reportLostMidi() {
    // More MIDI at once than the input and the instrument hold: told once in
    // a box, and on the standard error stream whenever the count grows.
    const uint64_t lost = plugin_->droppedMidiMessages() + (midiQueue_ ? midiQueue_->dropped() : 0);
    if (lost == reportedMidiLoss_) return;
    const std::string text = std::to_string(lost) +
                             " MIDI messages were dropped: more arrived at once than Corvane "
                             "can take. Check the MIDI input for a device that floods it.";
    std::fprintf(stderr, "Corvane: %s\n", text.c_str());
    if (reportedMidiLoss_ == 0 && midiWarning_) midiWarning_(text, "MIDI input");
    reportedMidiLoss_ = lost;
}

void StandaloneCore::documentCommand(int id) {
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

bool StandaloneCore::editCommand(int id) {
    if (!history_) return false;
    return id == menu_ids::kUndo ? history_->undo() : history_->redo();
}

StandaloneCore::EditMenuState StandaloneCore::editMenuState() const {
    if (!history_) return {};
    return {history_->undoLabel(), history_->redoLabel(), history_->canUndo(), history_->canRedo()};
}

void StandaloneCore::gesture(bool begins) {
    if (!history_) return;
    if (begins)
        history_->beginGesture();
    else
        history_->endGesture();
}

bool StandaloneCore::computerKey(int key, bool down, bool shift) {
    if (!ComputerKeyboard::handles(key)) return false;
    const auto message = down ? keyboard_->press(key, shift) : keyboard_->release(key);
    if (message) keyQueue_->push(*message);
    return true;
}

bool StandaloneCore::tapTempo() {
    return transportKeys_->tapTempo(TapTempo::Clock::now());
}

void StandaloneCore::toggleStop() {
    transportKeys_->toggleStop();
}

bool StandaloneCore::mayQuit() {
    return !document_ || document_->settleBeforeQuit();
}

void StandaloneCore::openExample(const std::filesystem::path& path) {
    if (document_) document_->openExample(path);
}

void StandaloneCore::openSong(const std::filesystem::path& path) {
    if (document_ && document_->settleChanges()) document_->openPath(path);
}

std::string StandaloneCore::windowTitle() const {
    return document_ ? document_->windowTitle() : std::string("Corvane");
}

void StandaloneCore::shutdown() {
    // Whatever was made last goes to the session file before anything stops.
    if (keeper_) keeper_->saveNow();
    if (document_ && keeper_) keeper_->setDocumentRecord(nullptr);
    keeper_.reset();
    if (document_) document_->setHistory(nullptr);
    history_.reset();
    document_.reset();
    // Audio and MIDI stop before the instrument goes away.
    devices_.reset();
    midi_.reset();
}

std::string StandaloneCore::callbackReport() const {
    if (!callbackTimer_) return {};
    return callbackTimer_->report(static_cast<int>(plugin_->sampleRate()));
}

std::string StandaloneCore::aboutText() {
    // "Apr 29 2023" from the compiler's "Apr 29 2023" / "Apr  9 2023".
    std::string date = __DATE__;
    if (date.size() > 4 && date[4] == ' ') date.erase(4, 1);
    return "Corvane " CORVANE_VERSION "\nCopyright " + date.substr(date.size() - 4) +
           " the Corvane developers\nBuilt on " + date;
}
