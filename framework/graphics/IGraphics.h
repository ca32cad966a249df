#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "EditorDelegate.h"
#include "IBitmap.h"
#include "IControl.h"
#include "ICornerResizerControl.h"
#include "IFont.h"
#include "IMouseMod.h"
#include "IPlugAPP.h"
#include "IPopupMenu.h"
#include "ImageBuffer.h"
#include "ResourceLocator.h"

// The editor of a plug-in, independent of any window system: it owns the
// controls in attach order, their tags and groups, the loaded bitmaps and
// fonts, and a software frame buffer of width x height pixels into which the
// controls draw. A window back-end feeds it mouse input in editor
// coordinates, asks it to draw the dirty regions and shows the frame buffer,
// scaled by scale().
//
// All of it runs on the user-interface thread.
class IGraphics : public EditorDelegate {
public:
    // Chooses an item of a context menu shown at (x, y): its index, or -1 when dismissed.
    using PopupMenuHandler = std::function<int(const IPopupMenu& menu, double x, double y)>;
    using ScaleListener = std::function<void(double scale)>;
    // Hears every user edit a control sends, after the plug-in has handled it.
    using EditListener = std::function<void(int paramIdx, double normalizedValue)>;
    // Hears every mouse event once the controls have handled it (see focusedControl()).
    using PointerListener = std::function<void()>;
    using Clock = std::chrono::steady_clock;
    // Hears the editor's periodic tick.
    using IdleListener = std::function<void(Clock::time_point now)>;
    // Hears where one gesture of the user starts and ends (true: begins),
    // so that everything it edits can be taken back as one step: a press to
    // its release, a double click to its release, a context menu with its
    // choice, a run of wheel turns until the wheel has rested kWheelRest.
    using GestureListener = std::function<void(bool begins)>;
    static constexpr std::chrono::milliseconds kWheelRest{500};

    // plugin may be null (an editor without parameters).
    IGraphics(IPlugAPP* plugin, int width, int height, int fps = 60, double scale = 1.0);
    ~IGraphics() override;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    IPlugAPP* plugin() const { return plugin_; }
    int width() const { return width_; }
    int height() const { return height_; }
    IRect bounds() const { return {0, 0, width_, height_}; }
    int fps() const { return fps_; }

    // --- resources ---
    void setResources(ResourceLocator resources) { resources_ = std::move(resources); }
    const ResourceLocator& resources() const { return resources_; }
    // Loads (or reuses) a PNG by file name; throws ResourceError naming the file.
    IBitmap loadBitmap(const std::string& fileName, int frames = 1, bool sideBySide = false);
    // Registers a font under an id; throws ResourceError naming the file.
    void loadFont(const std::string& id, const std::string& fileName);
    const IFont* font(const std::string& id) const;
    // A font the editor loaded (the first by id), or nullptr: for text the
    // toolkit draws on its own, such as a menu a window back-end lacks.
    const IFont* anyFont() const { return fonts_.empty() ? nullptr : fonts_.begin()->second.get(); }

    // --- controls ---
    // Takes the control and appends it on top of the others. A tag of -1 is
    // none; a tag already in use refuses the control, which is then
    // destroyed and nullptr returned.
    IControl* attachControl(std::unique_ptr<IControl> control, int tag = -1,
                            const std::string& group = "");
    template <class T>
    T* attach(std::unique_ptr<T> control, int tag = -1, const std::string& group = "") {
        return static_cast<T*>(attachControl(std::move(control), tag, group));
    }
    // The size grip lives apart from the control list: drawn above every
    // control and hit before them.
    void attachCornerResizer(int size);
    ICornerResizerControl* cornerResizer() const { return resizer_.get(); }

    int controlCount() const { return static_cast<int>(controls_.size()); }
    IControl* control(int index) const;
    IControl* getControlWithTag(int tag) const;
    std::vector<IControl*> controlsInGroup(const std::string& group) const;
    // The control a click at (x, y) reaches: the resizer, then the controls
    // from the last attached back, passing over disabled controls and
    // controls that ignore the mouse.
    IControl* hitTest(double x, double y) const;

    // --- values ---
    // Every bound control takes its parameter's current value, without notifying.
    void syncControlsFromParameters();
    // Controls bound to paramIdx, except `except`, take the parameter's value and redraw.
    void updateControlsForParameter(int paramIdx, const IControl* except = nullptr);
    // Called by IControl::notify: sends the value to the parameter as a user edit.
    void controlNotified(IControl& control);
    // Called by IControl::show: stores the value in the parameter without an
    // edit (no paramChangeCallback) and lets the parameter's other controls follow.
    void controlShown(IControl& control);
    void setEditListener(EditListener listener) { editListener_ = std::move(listener); }

    // Sends a command to the plug-in (its editorMessageCallback); false without a plug-in
    // or when the plug-in does not understand it.
    bool sendMessageToPlugin(int messageTag, int dataSize, const void* data);

    // Delivers a plug-in message to the control with that tag, if any.
    void deliverControlMessage(int tag, int kind, int byteCount, const void* bytes) override;

    // --- mouse, in editor coordinates ---
    void onMouseDown(double x, double y, const IMouseMod& mod);
    void onMouseUp(double x, double y, const IMouseMod& mod);
    void onMouseMove(double x, double y, const IMouseMod& mod);
    void onMouseDoubleClick(double x, double y, const IMouseMod& mod);
    void onMouseWheel(double x, double y, const IMouseMod& mod, double delta);
    // The pointer left the editor's window.
    void onMouseOut();
    // The control that received the last press and gets drags and the release.
    IControl* capturedControl() const { return captured_; }
    // The control under the pointer, as hit-tested at the last mouse event;
    // nullptr over no control and after onMouseOut.
    IControl* mouseOverControl() const { return mouseOver_; }
    // The control the user is working on: the one being dragged, else the one under the pointer.
    IControl* focusedControl() const { return captured_ != nullptr ? captured_ : mouseOver_; }
    // Where the pointer was at the last mouse event, and whether it is still inside the editor.
    double mouseX() const { return lastX_; }
    double mouseY() const { return lastY_; }
    bool mouseInside() const { return mouseInside_; }
    void addPointerListener(PointerListener listener) {
        pointerListeners_.push_back(std::move(listener));
    }
    void setPopupMenuHandler(PopupMenuHandler handler) { popup_ = std::move(handler); }

    // --- idle ---
    // The window back-end's periodic tick (every 20 ms); passes the time on to the idle listeners.
    void onIdle(Clock::time_point now);
    void addIdleListener(IdleListener listener) { idleListeners_.push_back(std::move(listener)); }

    // --- gestures ---
    void setGestureListener(GestureListener listener) { gestureListener_ = std::move(listener); }
    bool inGesture() const { return gesture_ != Gesture::None; }
    // Ends the gesture under way, if any (before an undo, when the window goes).
    void endGesture();

    // --- size ---
    double scale() const { return scale_; }
    // Sizes the window may take, in window pixels.
    void setSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight);
    double minScale() const;
    double maxScale() const;
    // Clamps to the size limits; tells the listener when the scale changed.
    void setScale(double scale);
    // Scale for a requested window size: the smaller of the two ratios.
    void resizeWindowTo(double windowWidth, double windowHeight);
    void setScaleListener(ScaleListener listener) { scaleListener_ = std::move(listener); }

    // --- drawing ---
    void markDirty(const IRect& r);
    void markAllDirty() { markDirty(bounds()); }
    bool isDirty() const { return !dirty_.empty(); }
    // Repaints the dirty regions into the frame buffer and returns them.
    std::vector<IRect> draw();
    const ImageBuffer& frameBuffer() const { return frame_; }

private:
    void drawRegion(const IRect& region);
    // Records the pointer at (x, y) over whatever lies there.
    void pointerAt(double x, double y);
    void tellPointerListeners();
    enum class Gesture { None, Press, Wheel };
    void beginGesture(Gesture kind);

    IPlugAPP* plugin_;
    int width_;
    int height_;
    int fps_;
    double scale_;
    int minWidth_ = 1;
    int maxWidth_ = 1 << 15;
    int minHeight_ = 1;
    int maxHeight_ = 1 << 15;

    ResourceLocator resources_;
    std::map<std::string, std::shared_ptr<const ImageBuffer>> images_;
    std::map<std::string, std::unique_ptr<IFont>> fonts_;

    std::vector<std::unique_ptr<IControl>> controls_;
    // Looked up by hash: a grid record finds 288 cells by their tags at once.
    std::unordered_map<int, IControl*> tags_;
    // The controls bound to each parameter, in attach order: a grid record
    // shows hundreds of cells at once, and each cell's parameter must reach
    // its other controls without a search through every control.
    std::unordered_map<int, std::vector<IControl*>> paramControls_;
    std::unique_ptr<ICornerResizerControl> resizer_;

    IControl* captured_ = nullptr;
    IControl* mouseOver_ = nullptr;
    double lastX_ = 0.0;
    double lastY_ = 0.0;
    bool mouseInside_ = false;
    PopupMenuHandler popup_;
    ScaleListener scaleListener_;
    EditListener editListener_;
    std::vector<PointerListener> pointerListeners_;
    std::vector<IdleListener> idleListeners_;
    GestureListener gestureListener_;
    Gesture gesture_ = Gesture::None;
    Clock::time_point lastWheel_{};

    std::vector<IRect> dirty_;
    ImageBuffer frame_;
};
