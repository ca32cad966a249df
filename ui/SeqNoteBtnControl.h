#pragma once

#include "IBSwitchControl.h"

// One cell of the 18 x 16 step grid, bound to its "Sequencer button"
// parameter (16 + cell). A press enforces the grid's rules: one key per step
// column, at most one of the two octave rows, plain toggles for accent,
// slide and gate. The cell never writes the pattern itself; its parameter
// does. The grid record from the processor (tag 1) updates all 288 cells.
class SeqNoteBtnControl : public IBSwitchControl {
public:
    SeqNoteBtnControl(int x, int y, const IBitmap& bitmap, int paramIdx);

    int cell() const { return cell_; }
    void onMouseDown(double x, double y, const IMouseMod& mod) override;
    void onMessage(int msgId, int byteCount, const void* bytes) override;

private:
    IControl* cellControl(int cell) const;
    void pressKey();
    void pressOctave();
    void pressToggle();

    int cell_;
};
