#pragma once

#include <memory>

// Interrupt requests (Ctrl+C, termination) are held back while a render runs
// and polled between blocks, so an interrupted render removes its temporary
// file before the request ends the process.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

    bool arrived() const;
    // Stops holding them back; a request still pending ends the process now.
    void release();

private:
    struct State;
    std::unique_ptr<State> state_;
};
