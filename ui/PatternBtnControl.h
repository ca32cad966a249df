#pragma once

#include "IBSwitchControl.h"

// The twelve pattern keys C..B (tags 305..316) and the two octave buttons
// "Octav 2" / "Octav 3" (tags 317, 318), which together choose one of the 24
// patterns. The keys behave as one radio group, as do the octave buttons.
// The pattern record from the processor (tag 305) lights the key and octave
// of the current pattern. A right press on a key opens a menu that clears,
// randomizes or copies the pattern that key selects in the bank on show, as a
// command to the instrument; what changed comes back as records.
class PatternBtnControl : public IBSwitchControl {
public:
    PatternBtnControl(int x, int y, const IBitmap& bitmap, int paramIdx, int ownTag);

    int ownTag() const { return ownTag_; }
    bool isOctaveButton() const;

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMessage(int msgId, int byteCount, const void* bytes) override;
    // Keys offer the 26 items, then "Copy pattern" and, once a pattern was
    // copied, "Paste pattern X 2" (over the key's own pattern); the octave
    // buttons offer no menu.
    void createContextMenu(IPopupMenu& menu) override;
    void onContextMenuSelection(int index) override;

    static constexpr int kMenuItems = 26;
    static constexpr int kCopyItem = 26;
    static constexpr int kPasteItem = 27;

private:
    IControl* withTag(int tag) const;
    // The pattern this key selects in the bank the octave buttons show.
    int patternOnKey() const;
    // The pattern copied last; kept by the C key (tag 305) for all twelve,
    // so a copy from one key pastes onto any other (-1: none).
    int& clipboard();

    int ownTag_;
    int copied_ = -1; // used on the C key only
};
