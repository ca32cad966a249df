#pragma once

#include "IBSwitchControl.h"

// The five sync-mode buttons, one radio group: the clicked button ends lit
// and the others dark. Clicking the lit button sends 0 then 1, so its mode
// is applied again.
class SyncBtnControl : public IBSwitchControl {
public:
    using IBSwitchControl::IBSwitchControl;

    void onMouseDown(double x, double y, const IMouseMod& mod) override;
};
