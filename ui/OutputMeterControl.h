#pragma once

#include <chrono>

#include "IBitmap.h"
#include "IControl.h"

class IGraphics;

// The output's level meter and clip light. The instrument sends the output's
// peak since its last idle call (tag 326, see OutputPeak.h) while it sounds;
// the meter jumps up to a peak at once and falls by itself on the editor's
// tick, and the clip light stays lit for a while after the output went past
// full scale. Only the segments that change and the light are redrawn, and
// only when what they show changes, so a resting meter costs nothing.
//
// The bar is a two-frame bitmap (all segments dark, all lit), kSegments
// segments from kFloorDb at the bottom to 0 dBFS at the top; the light a
// two-frame bitmap beside it. User-interface thread only.
class OutputMeterControl : public IControl {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSegments = 24;
    static constexpr double kFloorDb = -48.0;
    static constexpr double kSegmentDb = 2.0;
    // How fast the shown level falls, and how long the light holds.
    static constexpr double kFallDbPerSecond = 24.0;
    static constexpr std::chrono::milliseconds kClipHold{2000};

    OutputMeterControl(int barX, int barY, const IBitmap& bar, int lightX, int lightY,
                       const IBitmap& light);
    // Attaches the meter with the editor's tick.
    static OutputMeterControl* attachTo(IGraphics& graphics, int barX, int barY, const IBitmap& bar,
                                        int lightX, int lightY, const IBitmap& light);

    // Segments lit now (0..kSegments), and whether the clip light is.
    int litSegments() const { return lit_; }
    bool clipLit() const { return clipLit_; }
    double shownDb() const { return levelDb_; }
    // Segments lit for a level in dBFS.
    static int segmentsFor(double db);
    const IRect& barRect() const { return bar_; }
    const IRect& lightRect() const { return light_; }

    void onMessage(int msgId, int byteCount, const void* bytes) override;
    void onIdle(Clock::time_point now);
    void draw(ICanvas& canvas) override;

private:
    void show(int lit, bool clip);
    IRect segmentsRect(int from, int to) const; // segments from..to-1, counted from the bottom

    IBitmap barBitmap_;
    IBitmap lightBitmap_;
    IRect bar_;
    IRect light_;
    double levelDb_ = -1000.0;
    bool clipSeen_ = false;
    bool ticked_ = false;
    Clock::time_point lastTick_{};
    Clock::time_point clipUntil_{};
    int lit_ = 0;
    bool clipLit_ = false;
};
