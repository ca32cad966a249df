#pragma once

#include <string>

#include "ICanvas.h"
#include "IMouseMod.h"
#include "IPopupMenu.h"
#include "IRect.h"

class IGraphics;
class IParam;

// One element of an editor: a rectangle with a value in 0..1, an optional
// bound parameter (-1 for none), a disabled flag, and handlers the editor
// calls for mouse input, messages from the plug-in and context menus.
//
// Three ways to change what a control shows:
//   setValue  stores the value, nothing else;
//   redraw    marks the control for repainting;
//   notify    redraws and sends the value to the bound parameter as a user
//             edit, so the plug-in hears of it and other controls of that
//             parameter follow;
//   show      stores the value, mirrors it into the bound parameter without
//             telling the plug-in, and redraws: for what the plug-in itself
//             reported, which must never come back to it as an edit.
class IControl {
public:
    explicit IControl(const IRect& rect, int paramIdx = -1);
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    const IRect& rect() const { return rect_; }
    int paramIdx() const { return paramIdx_; }
    int tag() const { return tag_; }
    const std::string& group() const { return group_; }
    IGraphics* graphics() const { return graphics_; }
    // The bound parameter, or nullptr when unbound or not in an editor with a plug-in.
    const IParam* param() const;

    double value() const { return value_; }
    // Stores v clamped to 0..1.
    void setValue(double v);
    void redraw();
    void notify();
    void show(double v);

    bool isDisabled() const { return disabled_; }
    void setDisabled(bool disabled);
    // A control that ignores the mouse lets clicks through to what lies below.
    bool ignoresMouse() const { return ignoreMouse_; }
    void setIgnoreMouse(bool ignore) { ignoreMouse_ = ignore; }

    virtual bool isHit(double x, double y) const { return rect_.contains(x, y); }

    // Handlers; coordinates are editor pixels at scale 1.
    virtual void onMouseDown(double x, double y, const IMouseMod& mod);
    virtual void onMouseUp(double x, double y, const IMouseMod& mod);
    virtual void onMouseDrag(double x, double y, double dX, double dY, const IMouseMod& mod);
    // By default a double click is one more press.
    virtual void onMouseDoubleClick(double x, double y, const IMouseMod& mod);
    // delta: wheel notches, positive away from the user.
    virtual void onMouseWheel(double x, double y, const IMouseMod& mod, double delta);
    // A message from the plug-in (sendControlMessage) addressed to this control's tag.
    virtual void onMessage(int msgId, int byteCount, const void* bytes);
    // Right press on a parameter-bound control: append items to open a menu.
    virtual void createContextMenu(IPopupMenu& menu);
    // The chosen item's index, or -1 when the menu was dismissed.
    virtual void onContextMenuSelection(int index);

    virtual void draw(ICanvas& canvas) = 0;

protected:
    // Frame index nearest to the value for a bitmap of `frames` frames.
    int frameForValue(int frames) const;

private:
    friend class IGraphics;
    void attach(IGraphics* graphics, int tag, const std::string& group);

    IRect rect_;
    int paramIdx_;
    double value_ = 0.0;
    bool disabled_ = false;
    bool ignoreMouse_ = false;
    int tag_ = -1;
    std::string group_;
    IGraphics* graphics_ = nullptr;
};
