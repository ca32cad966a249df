/*
 * Keeps one sync button lit: after the base class's toggle, lit buttons of the group are darkened
 * and notified, and the clicked one is lit last.
 */
#include "SyncBtnControl.h"

#include "EditorTags.h"
#include "IGraphics.h"

void SyncBtnControl::onMouseDown(double x, double y, const IMouseMod& mod) {
    IBSwitchControl::onMouseDown(x, y, mod); // toggles this button and notifies
    if (graphics() == nullptr) return;
    for (int t : tag::kSyncButtons) {
        IControl* button = graphics()->getControlWithTag(t);
        if (button == nullptr || button->value() != 1.0) continue;
        button->setValue(0.0);
        button->notify();
    }
    setValue(1.0);
    notify();
}
