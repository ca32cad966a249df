#pragma once

#include <functional>
#include <string>

#include "ComputerKeyboard.h"
#include "IGraphics.h"
#include "MidiMessage.h"
#include "RemotePlugAPP.h"
#include "TransportKeys.h"
#include "WebEditorView.h"

// The web page's editor: its own instance of the instrument's parameter table
// (RemotePlugAPP), as the LV2 editor has, with the 1130 x 840 layout on the
// canvas view. It changes the instrument only by the messages it sends (an
// edit, a command, where a gesture begins and ends, a MIDI message from the
// computer keyboard), which the page carries to the AudioWorklet; and it
// learns everything from the values and records coming back.
//
// Threads: the page's main thread.
class WebEditor {
public:
    struct Sinks {
        RemotePlugAPP::EditSink edit;
        RemotePlugAPP::CommandSink command;
        std::function<void(bool begins)> gesture;
        std::function<void(const MidiMessage&)> midi;
    };

    // Opens the editor on the bitmaps and font in resourceFolder; ok() says
    // whether they loaded, error() why not.
    WebEditor(const std::string& resourceFolder, Sinks sinks);

    bool ok() const { return view_.editor() != nullptr; }
    const std::string& error() const { return view_.loadError(); }
    IGraphics& graphics() { return *view_.editor(); }
    WebEditorView& view() { return view_; }
    RemotePlugAPP& parameters() { return remote_; }

    // A value the instrument holds; a record for one of the editor's controls.
    void takeValue(int index, double value);
    void takeRecord(int tag, int kind, int size, const void* bytes);
    // A key of the computer keyboard (the standalone's piano mapping): true
    // when it is one of the piano's keys.
    bool computerKey(int key, bool down, bool shift);
    // Space and Enter as in the standalone: STOP on and off, tap tempo
    // (`now` the key's time). Sent to the instrument as the editor's edits.
    void toggleStop();
    void tapTempo(TapTempo::Clock::time_point now);

private:
    void showTransportKeys();

    Sinks sinks_;
    RemotePlugAPP remote_;
    ComputerKeyboard keyboard_;
    WebEditorView view_;
    TransportKeys transportKeys_;
};
