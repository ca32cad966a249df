#include "StepTrace.h"

#include <cinttypes>
#include <cmath>

#include "Corvane.h"

void StepTrace::blockRendered() {
    const StepLog& log = plugin_.stepLog();
    if (log.count() < seen_) seen_ = 0; // the plug-in's log was cleared
    // More than the log keeps since the last block cannot happen with 64-frame
    // blocks; should it, the oldest are gone.
    if (log.count() - seen_ > StepLog::kSize) seen_ = log.count() - StepLog::kSize;
    const HostTimeInfo& time = plugin_.timeInfo();
    const bool rolling = time.transportRunning && time.samplePosition >= 0.0;
    for (; seen_ < log.count(); ++seen_) {
        const StepLog::Entry& entry = log.at(seen_);
        Step step{entry.step, -1};
        // Blocks start on multiples of their length from the stream's start.
        if (rolling)
            step.transportFrame = static_cast<int64_t>(std::llround(time.samplePosition)) +
                                  entry.frame % HostDriver::kBlockFrames;
        if (!steps_.push(step)) lost_.fetch_add(1, std::memory_order_relaxed);
    }
}

void StepTrace::print(std::FILE* out) {
    Step step;
    while (steps_.pop(step)) {
        if (step.transportFrame >= 0)
            std::fprintf(out, "Corvane: step %" PRId32 " at transport frame %" PRId64 "\n",
                         step.step, step.transportFrame);
        else
            std::fprintf(out, "Corvane: step %" PRId32 " at no transport frame\n", step.step);
    }
    const uint64_t lost = lost_.load(std::memory_order_relaxed);
    if (lost != lostPrinted_) {
        std::fprintf(out, "Corvane: %" PRIu64 " steps not traced (the trace was full)\n", lost);
        lostPrinted_ = lost;
    }
    std::fflush(out);
}
