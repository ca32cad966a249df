// Windows: a console control handler takes Ctrl+C, Ctrl+Break and the close
// of the console, notes it and reports it handled. Released with a request
// pending, the process ends with the status a Ctrl+C gives there.
#include "HeldSignals.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> requested{false};

BOOL WINAPI noteRequest(DWORD) {
    requested.store(true);
    return TRUE;
}

} // namespace

struct HeldSignals::State {
    bool held = true;
};

HeldSignals::HeldSignals() : state_(std::make_unique<State>()) {
    SetConsoleCtrlHandler(noteRequest, TRUE);
}

HeldSignals::~HeldSignals() {
    release();
}

bool HeldSignals::arrived() const {
    return requested.load();
}

void HeldSignals::release() {
    if (!state_->held) return;
    state_->held = false;
    SetConsoleCtrlHandler(noteRequest, FALSE);
    if (requested.load()) std::exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}
