#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "StandaloneCore.h"

// What the main window of either front end (wxWidgets, Win32) asks of the
// program: its menu commands, its keys and what it polls. Filled by
// standalone_startup::windowActions, plus the front end's own dialogs.
struct WindowActions {
    std::function<void()> preferences;
    std::function<void()> shutdown;       // stops audio and MIDI before the window goes
    std::function<bool()> raiseRequested; // polled every 100 ms: a later start knocked
    std::function<void()> poll;           // every 100 ms: lost stream, session writes
    std::function<void(int)> document;    // a File menu command (menu_ids::kNew ...)
    std::function<std::string()> title;   // polled every 100 ms: the window title
    std::function<void(int)> edit;        // menu_ids::kUndo or kRedo
    // Asked when the Edit menu opens: its items' names ("Undo Cut off")
    // and whether they can act.
    std::function<StandaloneCore::EditMenuState()> editState;
    std::function<void(bool begins)> gesture; // the editor's gestures (IGraphics)
    // Asked when the user closes the window (not when a signal forces it):
    // false keeps it open (unsaved changes, and the user cancelled).
    std::function<bool()> mayClose;
    // A key of the computer keyboard's piano went down or up (true: it is
    // one); Space toggles STOP; Enter taps the tempo (true when "Tempo" changed).
    std::function<bool(int key, bool down, bool shift)> pianoKey;
    std::function<void()> toggleStop;
    std::function<bool()> tapTempo;
    std::function<void(const std::filesystem::path&)> openExample; // File > Open Example
    std::function<void()> readManual;    // where the front end has no manual window of its own
    std::function<void()> cancelDialogs; // ends an open Preferences dialog as Cancel
};

// The keys the main window plays with (no Ctrl or Alt held): the computer
// keyboard's piano, Space for STOP, Enter for tap tempo.
namespace window_keys {

enum class Special { None, Enter, Space };

// A key went down (repeat: the system repeats a held key; it matters for
// Space and Enter only, the piano ignores repeats itself) or up. `character`
// is the key's character, upper case for letters ('Z', '2', ',', '-', '=').
// `refreshEditor` runs when the editor must follow (the Tempo knob, the sync
// buttons). True when the key was the window's.
bool handle(const WindowActions& actions, Special special, int character, bool down, bool repeat,
            bool shift, const std::function<void()>& refreshEditor);

} // namespace window_keys
