/*
 * Shows the output level as a bar of segments with a clip light beside it. Peak messages can raise
 * the level at once, while idle ticks lower it by the time elapsed and end the light's hold. Both
 * paths finish in show(), which marks the changed areas dirty and stores the state that draw()
 * paints.
 */
#include "OutputMeterControl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "EditorTags.h"
#include "IGraphics.h"
#include "OutputPeak.h"

OutputMeterControl::OutputMeterControl(int barX, int barY, const IBitmap& bar, int lightX,
                                       int lightY, const IBitmap& light)
    : IControl(
          IRect::fromSize(barX, barY, bar.frameWidth(), bar.frameHeight())
              .united(IRect::fromSize(lightX, lightY, light.frameWidth(), light.frameHeight()))),
      barBitmap_(bar), lightBitmap_(light),
      bar_(IRect::fromSize(barX, barY, bar.frameWidth(), bar.frameHeight())),
      light_(IRect::fromSize(lightX, lightY, light.frameWidth(), light.frameHeight())) {
    setIgnoreMouse(true);
}

OutputMeterControl* OutputMeterControl::attachTo(IGraphics& graphics, int barX, int barY,
                                                 const IBitmap& bar, int lightX, int lightY,
                                                 const IBitmap& light) {
    auto* meter = graphics.attach(
        std::make_unique<OutputMeterControl>(barX, barY, bar, lightX, lightY, light),
        tag::kOutputMeter);
    if (meter == nullptr) return nullptr;
    // The editor owns the meter, so it outlives the listener's calls.
    graphics.addIdleListener([meter](Clock::time_point now) { meter->onIdle(now); });
    return meter;
}

int OutputMeterControl::segmentsFor(double db) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(db >= kFloorDb)) return 0;
    // The floor itself lights one segment: -48 dB gives 0 + 1 = 1, and -3 dB gives floor(22.5) + 1
    // = 23. At 0 dB the sum is 25, capped to 24.
    const double n = std::floor((db - kFloorDb) / kSegmentDb) + 1.0;
    return static_cast<int>(std::min<double>(n, kSegments));
}

void OutputMeterControl::onMessage(int msgId, int byteCount, const void* bytes) {
    if (msgId != 0) return;
    const double peak = peakOfRecord(byteCount, bytes);
    if (peak <= 0.0) return;
    levelDb_ = std::max(levelDb_, 20.0 * std::log10(peak));
    // Past full scale: the light comes on now and holds from the next tick.
    if (peak > 1.0) clipSeen_ = true;
    // A quieter peak leaves a lit light on; onIdle() turns it off.
    show(segmentsFor(levelDb_), clipLit_ || clipSeen_);
}

void OutputMeterControl::onIdle(Clock::time_point now) {
    if (ticked_) {
        const double seconds = std::chrono::duration<double>(now - lastTick_).count();
        // A tick 50 ms after the last takes off 1.2 dB; a negative interval counts as zero.
        levelDb_ -= kFallDbPerSecond * std::max(seconds, 0.0);
        levelDb_ = std::max(levelDb_, -1000.0);
    }
    ticked_ = true;
    lastTick_ = now;
    // The hold starts here because the message brings no time; another clip during the hold starts
    // it afresh.
    if (clipSeen_) {
        clipSeen_ = false;
        clipUntil_ = now + kClipHold;
    }
    show(segmentsFor(levelDb_), now < clipUntil_);
}

IRect OutputMeterControl::segmentsRect(int from, int to) const {
    const int h = bar_.height() / kSegments;
    return {bar_.left, bar_.bottom - to * h, bar_.right, bar_.bottom - from * h};
}

void OutputMeterControl::show(int lit, bool clip) {
    IGraphics* g = graphics();
    // Going from 5 lit to 8 marks segments 5 to 7.
    if (lit != lit_ && g != nullptr)
        g->markDirty(segmentsRect(std::min(lit, lit_), std::max(lit, lit_)));
    if (clip != clipLit_ && g != nullptr) g->markDirty(light_);
    lit_ = lit;
    clipLit_ = clip;
}

void OutputMeterControl::draw(ICanvas& canvas) {
    canvas.drawBitmap(barBitmap_, 0, bar_.left, bar_.top);
    // The lit frame is drawn at the same origin as the dark one and clipped, so their segments
    // line up.
    if (lit_ > 0)
        canvas.clipped(segmentsRect(0, lit_)).drawBitmap(barBitmap_, 1, bar_.left, bar_.top);
    canvas.drawBitmap(lightBitmap_, clipLit_ ? 1 : 0, light_.left, light_.top);
}
