/*
 * Sets a plug-in up once, then for each block hands over the events that fall inside it and
 * renders it. HostDriver does the start-up, the block rendering and the idle timing, while the
 * sink takes the samples and decides whether to go on. One cursor walks the events in step with
 * the blocks, so they must already be sorted by frame.
 */
#include "OfflineRenderer.h"

#include <algorithm>
#include <array>
#include <string>

#include "HostDriver.h"

RenderOutcome renderOffline(IPlugAPP& plugin, const RenderJob& job, const RenderSink& sink) {
    HostDriver driver(plugin);
    driver.startUp(job.sampleRate);
    if (!job.stateText.empty()) {
        std::string reason;
        plugin.loadState(job.stateText, reason);
    }
    for (const auto& [index, value] : job.settings)
        plugin.setParameterFromUser(index, value);

    std::array<double, kRenderBlockFrames> left{};
    std::array<double, kRenderBlockFrames> right{};
    std::size_t next = 0;

    for (int64_t start = 0; start < job.frameCount; start += kRenderBlockFrames) {
        const int frames =
            static_cast<int>(std::min<int64_t>(kRenderBlockFrames, job.frameCount - start));
        const int64_t end = start + frames;
        // For 100 frames the blocks cover 0-63 and 64-99. An event at frame 64 is not below the
        // first end of 64, so it waits for the second block, where start is 64.
        for (; next < job.events.size() && job.events[next].frame < end; ++next)
            handOver(plugin, job.events[next], start, [&plugin](int index, double value) {
                plugin.setParameterFromUser(index, value);
            });
        driver.renderBlock(left.data(), right.data(), frames);
        if (!sink.write(left.data(), right.data(), frames)) return RenderOutcome::WriteFailed;
        if (driver.idleDue(frames)) plugin.idleCallback();
        if (sink.keepGoing && !sink.keepGoing(end)) return RenderOutcome::Cancelled;
    }
    return RenderOutcome::Completed;
}

int64_t eventsPastEnd(const RenderJob& job) {
    return std::count_if(job.events.begin(), job.events.end(),
                         [&](const StreamEvent& e) { return e.frame >= job.frameCount; });
}
