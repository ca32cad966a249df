#pragma once

#include <chrono>

#include "IBitmap.h"
#include "IControl.h"

class IGraphics;

// A dot on each pattern key whose pattern holds notes (differs from a
// cleared pattern), for the bank the octave buttons show. The instrument
// sends which of the 24 patterns do (a 16-byte record, bit p for pattern p,
// tag 325) whenever that changes; the marks follow the octave buttons on the
// editor's tick and redraw only the dots that changed. Lies over the keys
// and lets every click through to them.
class PatternContentMarks : public IControl {
public:
    // The block of twelve keys: its top-left corner and one key's size.
    PatternContentMarks(int x, int y, int keyWidth, int keyHeight, const IBitmap& dot);
    // Attaches the marks on top of the keys with the editor's tick.
    static PatternContentMarks* attachTo(IGraphics& graphics, int x, int y, int keyWidth,
                                         int keyHeight, const IBitmap& dot);

    // Where the dot of key k (0..11, C..B) lies.
    IRect dotRect(int key) const;
    // Whether key k shows a dot now.
    bool marked(int key) const;
    int32_t patternsHoldingNotes() const { return content_; }

    void onMessage(int msgId, int byteCount, const void* bytes) override;
    void onIdle();
    void draw(ICanvas& canvas) override;

private:
    int shownBank() const;
    void showChanges(int32_t content, int bank);

    int keyWidth_;
    int keyHeight_;
    IBitmap dot_;
    int32_t content_ = 0;
    int bank_ = 0;
};
