/*
 * Runs the instrument's waiting main-thread work from a service thread, which the destructor stops
 * and joins.
 */
#include "Vst3Instrument.h"

#include <chrono>

namespace vst3 {

Instrument::Instrument() : service_([this] { serve(); }) {}

// Must not run under lockMainThread(): the service thread may be waiting for that lock, and
// neither would go on.
Instrument::~Instrument() {
    {
        const std::lock_guard<std::mutex> lock(wakeLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    service_.join();
}

void Instrument::serve() {
    constexpr auto kPeriod = std::chrono::milliseconds(20);
    std::unique_lock<std::mutex> wakeLock(wakeLock_);
    while (!wake_.wait_for(wakeLock, kPeriod, [this] { return stopping_; })) {
        if (!processor_.mainThreadWorkWaiting()) continue;
        const auto lock = lockMainThread();
        if (!editorTicks_) processor_.serviceMainThread();
    }
}

} // namespace vst3
