#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IGraphics.h"

// One mouse event as a window system reports it, in window pixels. A window
// system's view turns each native event into one of these and hands it to
// EditorHost::handle; it needs to know nothing else about the editor.
struct ViewEvent {
    enum class Kind {
        Press,       // a button went down
        DoublePress, // the left button went down the second time of a double click
        Release,     // the left button went up
        Move,        // the pointer moved, with or without a button
        Wheel,       // the vertical wheel turned by `wheel` notches (away from the user: positive)
        Leave,       // the pointer left the window
        CaptureLost, // another window took the mouse while the view held it
    };
    enum class Button { Left, Right };

    Kind kind = Kind::Move;
    Button button = Button::Left; // for Press
    double x = 0;
    double y = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    double wheel = 0;
};

// What a window system's view does for the editor host: keeps its own copy
// of the picture, puts parts of it on screen, holds the mouse, resizes and
// shows menus. Everything else (which editor call an event becomes, when a
// press ends, what to repaint, when to tick) is the host's.
class ViewSurface {
public:
    virtual ~ViewSurface() = default;
    // Copies `region` of the editor's frame buffer (editor pixels, opaque
    // RGBA) into the picture the window system shows.
    virtual void copyFrame(const IRect& region) = 0;
    // Puts `area` (window pixels, possibly reaching past the window's edge)
    // of that picture on screen, now or at the next paint.
    virtual void invalidate(const IRect& area) = 0;
    // Holds the mouse from a left press until its release (true), or lets it go.
    virtual void setCapture(bool held) = 0;
    // The editor's scale changed: the window's client area becomes width x
    // height window pixels, and everything in it must be repainted.
    virtual void resize(int width, int height) = 0;
    // Shows the items as a context menu at the window point (x, y) and
    // waits for the choice: its index, or -1 when dismissed or when the
    // window system offers no menus. A surface that cannot wait (a web
    // page) returns -1, shows the items itself, and once one is chosen
    // hands the same right press to handle() again, this time answering
    // with the chosen index: a control builds its menu from what it holds.
    virtual int popupMenu(const IPopupMenu& menu, int x, int y) = 0;
};

// The part of showing an editor in a window that every window system shares
// (X11 in a plug-in host, wxWidgets, Win32, any other): it turns view events
// into the editor's mouse calls in editor coordinates with the editor's
// modifiers, ends a press whose capture was lost where the pointer was last
// seen, ignores the pointer leaving during a press (the drag goes on),
// copies what the editor drew into the view and asks it to repaint the
// scaled area widened by a pixel (smoothing reaches that far), runs the
// periodic tick (the owner's tick, then the editor's idle tick, then drawing
// what the records changed) and describes the screen shown when the editor
// could not be opened.
//
// A new window system provides a ViewSurface, calls start() once its window
// exists, feeds every mouse event to handle(), calls idle() every
// kIdlePeriod and drawDirty() at framePeriod() while dirty() (or every
// framePeriod()), and draws errorScreen() when editor() is null.
//
// Threads: every call on the thread that owns the editor (the user-interface
// thread of an application, the main thread of a plug-in host).
class EditorHost {
public:
    // How often idle() runs: the instrument's idle work and the editor's tick.
    static constexpr std::chrono::milliseconds kIdlePeriod{20};
    // The client size of the error screen, in device-independent pixels.
    static constexpr int kErrorScreenWidth = 640;
    static constexpr int kErrorScreenHeight = 120;

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    struct Colour {
        uint8_t red = 0, green = 0, blue = 0;
    };
    struct TextLine {
        int x = 0; // device-independent pixels from the window's top left
        int y = 0;
        std::string text; // UTF-8
    };
    // What the view draws when the editor could not be opened: the
    // background, then each line in the text colour.
    struct ErrorScreen {
        Colour background;
        Colour text;
        std::vector<TextLine> lines;
    };

    // How the view shows the editor: at the editor's scale (resizing when
    // it changes), or always pixel for pixel (a window that does not resize).
    enum class Scaling { FollowsEditor, One };

    // Shows an editor owned elsewhere (a plug-in's editor in a host's
    // window); `tick` runs at the start of every idle().
    EditorHost(IGraphics& editor, ViewSurface& view, std::function<void()> tick = {},
               Scaling scaling = Scaling::FollowsEditor);
    // Opens the plug-in's editor and owns it; the tick is the plug-in's
    // idleCallback. When the editor cannot be opened (a missing or damaged
    // resource) editor() is null and loadError() says why.
    EditorHost(IPlugAPP& plugin, const ResourceLocator& resources, ViewSurface& view);
    ~EditorHost();
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // The editor, or nullptr when it failed to open.
    IGraphics* editor() const { return editor_; }
    const std::string& loadError() const { return loadError_; }
    // The client size the view wants: the editor size times its scale, or
    // the error screen's.
    Size scaledSize() const;

    // Once the view can show pixels: the whole editor is drawn into it.
    void start();
    void handle(const ViewEvent& event);
    // The periodic tick, every kIdlePeriod.
    void idle(IGraphics::Clock::time_point now);
    // Draws what is dirty into the view.
    void drawDirty();
    bool dirty() const { return editor_ != nullptr && editor_->isDirty(); }
    // The time between two frames at the editor's frame rate.
    std::chrono::milliseconds framePeriod() const;

    ErrorScreen errorScreen() const;
    // The window area that shows an editor region at `scale`, widened by a
    // pixel on each side.
    static IRect windowArea(const IRect& region, double scale);

private:
    void attach();
    void present(const std::vector<IRect>& regions);
    double toEditor(double windowCoordinate) const;
    double scale() const;

    std::unique_ptr<IGraphics> owned_; // the editor this host opened, if it did
    IGraphics* editor_ = nullptr;
    ViewSurface& view_;
    std::function<void()> tick_;
    Scaling scaling_ = Scaling::FollowsEditor;
    std::string loadError_;
    bool pressed_ = false; // a left press holds the capture
    double lastX_ = 0;     // where the pointer was last seen, in window pixels
    double lastY_ = 0;
};
