#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "CorvaneProcessor.h"

namespace vst3 {

// The instrument of one plug-in instance, shared by its processor (which
// owns it and plays it) and its controller (whose editor shows it); the
// controller learns of it through their connection points.
//
// VST3 offers a plug-in no main-thread callback: the deferred parameter
// changes and the idle call are run by a service thread of the instrument's
// every 20 ms, and while an editor is open by the editor's tick on the host's
// user-interface thread instead (the editor must hear the instrument's
// records on its own thread). Everything that is the instrument's
// main-thread work (the host's state and activation calls, the editor, the
// service) is done holding lockMainThread(), so the service thread and the
// host's threads take turns.
//
// Threads: process on the audio thread (through processor()); everything
// else under the lock.
class Instrument {
public:
    Instrument();
    ~Instrument();
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    CorvaneProcessor& processor() { return processor_; }
    std::unique_lock<std::mutex> lockMainThread() { return std::unique_lock<std::mutex>(gate_); }
    // Under the lock: whether an open editor's tick services the instrument.
    void setEditorTicks(bool ticks) { editorTicks_ = ticks; }

private:
    void serve();

    CorvaneProcessor processor_;
    std::mutex gate_;
    bool editorTicks_ = false; // under gate_
    std::mutex wakeLock_;
    std::condition_variable wake_;
    bool stopping_ = false; // under wakeLock_
    std::thread service_;
};

} // namespace vst3
