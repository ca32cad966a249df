#pragma once

#include <functional>

#include "IPlugAPP.h"
#include "TapTempo.h"

// What Space and Enter do in a window that shows the instrument (the
// standalone's main window, the web page): Space toggles STOP, Enter taps
// the tempo. Both act as the editor's own edits do, through the plug-in
// interface, so they work on the instrument itself (the standalone) and on
// an editor's copy of its parameters whose edits are sent to it (the web
// page's RemotePlugAPP).
//
// Threads: the user-interface thread.
class TransportKeys {
public:
    // `gesture` brackets the tempo edit (true: begins), so the edit history
    // keeps a tap as one undoable step.
    explicit TransportKeys(IPlugAPP& plugin, std::function<void(bool begins)> gesture = {});

    // Tap tempo: from the second tap on, "Tempo" follows the taps (within
    // its range 10 to 300). True when it changed.
    bool tapTempo(TapTempo::Clock::time_point now);
    // STOP, or back from STOP to the mode it stopped (Internal Sync at
    // first). Sets the sync switches as their buttons do.
    void toggleStop();

private:
    IPlugAPP& plugin_;
    std::function<void(bool)> gesture_;
    TapTempo taps_;
    int resumeMode_; // the sync switch toggleStop returns to from STOP
};
