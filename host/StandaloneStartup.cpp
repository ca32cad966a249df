/*
 * Builds the core, gives it the front end's boxes and device factories, and wraps its calls as the
 * callbacks a main window runs. One start-up object owns both the instance and the core; start()
 * creates the core, and windowActions() then closes over it by reference.
 */
#include "StandaloneStartup.h"

#include "Corvane.h"
#include "CorvaneLayout.h"
#include "RtAudioBackend.h"
#include "RtMidiBackend.h"

// The path is copied into folder_ before the parameter is moved on to the instance; the copy later
// feeds the core.
StandaloneStartup::StandaloneStartup(std::filesystem::path folder)
    : folder_(folder), instance_(std::make_unique<SingleInstance>(std::move(folder))) {}

StandaloneCore& StandaloneStartup::start(FrontEnd frontEnd) {
    core_ = std::make_unique<StandaloneCore>(folder_);
    installCorvaneEditor(core_->plugin());
    // Both hooks go in before core_->start(); an empty one is not passed on.
    if (frontEnd.audioProblem) core_->setAudioProblemBox(std::move(frontEnd.audioProblem));
    if (frontEnd.firstStartDriver) core_->setFirstStartDriver(std::move(frontEnd.firstStartDriver));
    core_->start([](int driver) { return std::make_unique<RtAudioBackend>(driver); },
                 [](MidiInputQueue& queue) { return std::make_unique<RtMidiBackend>(queue); },
                 std::move(frontEnd.boxes), *frontEnd.dialogs, std::move(frontEnd.loaded));
    instance_->listen();
    return *core_;
}

WindowActions StandaloneStartup::windowActions(std::function<void()> endEditorGesture,
                                               std::function<void()> refreshEditor) {
    // start() must have run: core_ is null until then. The callbacks keep this reference, so they
    // must not outlive the core.
    StandaloneCore& core = *core_;
    WindowActions actions;
    actions.shutdown = [&core] { core.shutdown(); };
    // After releaseInstance() instance_ is null, and a poll then answers false.
    actions.raiseRequested = [this] { return instance_ && instance_->takeRaiseRequest(); };
    actions.poll = [&core] { core.poll(); };
    actions.document = [&core](int id) { core.documentCommand(id); };
    actions.title = [&core] { return core.windowTitle(); };
    actions.edit = [&core, endEditorGesture, refreshEditor](int id) {
        if (endEditorGesture) endEditorGesture();
        if (core.editCommand(id) && refreshEditor) refreshEditor();
    };
    actions.editState = [&core] { return core.editMenuState(); };
    actions.gesture = [&core](bool begins) { core.gesture(begins); };
    actions.mayClose = [&core] { return core.mayQuit(); };
    actions.pianoKey = [&core](int key, bool down, bool shift) {
        return core.computerKey(key, down, shift);
    };
    actions.toggleStop = [&core] { core.toggleStop(); };
    actions.tapTempo = [&core] { return core.tapTempo(); };
    actions.openExample = [&core](const std::filesystem::path& file) { core.openExample(file); };
    return actions;
}
