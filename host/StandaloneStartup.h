#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "DeviceSetup.h"
#include "SingleInstance.h"
#include "StandaloneCore.h"
#include "WindowActions.h"

class DocumentDialogs;

// The start-up both front ends run, in one order: the one-instance rule,
// the instrument with its editor layout, the devices (RtAudio, RtMidi), the
// last session, and listening for later starts; then the main window's
// actions. The front end supplies the boxes and dialogs of its toolkit.
// User-interface thread only.
class StandaloneStartup {
public:
    struct FrontEnd {
        StandaloneCore::Boxes boxes;
        DocumentDialogs* dialogs = nullptr;
        std::function<void()> loaded; // a File command loaded a whole state
        // Optional (StandaloneCore::setAudioProblemBox, setFirstStartDriver).
        DeviceSetup::AudioProblemBox audioProblem;
        DeviceSetup::FirstStartDriver firstStartDriver;
    };

    // The settings, the lock and the session live in `folder`.
    explicit StandaloneStartup(std::filesystem::path folder);

    // False when another instance runs: it has been asked to come to the
    // front, and this start should end (exit status 0).
    bool claim() { return instance_->claim(); }
    // Everything up to the window; the core lives until this object goes.
    StandaloneCore& start(FrontEnd frontEnd);
    StandaloneCore* core() { return core_.get(); }
    // At the end, before the core goes: a new start may run at once.
    void releaseInstance() { instance_.reset(); }

    // The main window's actions that go to the core. An undo or redo first
    // ends the editor's gesture and refreshes the editor after it.
    WindowActions windowActions(std::function<void()> endEditorGesture,
                                std::function<void()> refreshEditor);

private:
    std::filesystem::path folder_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<StandaloneCore> core_;
};
