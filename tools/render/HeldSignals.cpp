// POSIX: SIGINT, SIGTERM and SIGHUP are blocked and read from the pending set.
#include "HeldSignals.h"

#include <csignal>

struct HeldSignals::State {
    sigset_t set;
    sigset_t previous;
    bool held = true;
};

// The caller's mask is saved in previous, so release() restores exactly that.
HeldSignals::HeldSignals() : state_(std::make_unique<State>()) {
    sigemptyset(&state_->set);
    sigaddset(&state_->set, SIGINT);
    sigaddset(&state_->set, SIGTERM);
    sigaddset(&state_->set, SIGHUP);
    sigprocmask(SIG_BLOCK, &state_->set, &state_->previous);
}

HeldSignals::~HeldSignals() {
    release();
}

// Looking at the pending set does not consume a signal, so the answer stays true until release().
bool HeldSignals::arrived() const {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGHUP) == 1;
}

// The flag keeps the destructor from restoring the mask a second time.
void HeldSignals::release() {
    if (!state_->held) return;
    state_->held = false;
    sigprocmask(SIG_SETMASK, &state_->previous, nullptr);
}
