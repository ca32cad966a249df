#pragma once

#include <optional>
#include <string>
#include <vector>

#include "EditorHost.h"

// Shows an editor on a web page's <canvas>. The page's script
// (WebCanvasView.js beside this file) turns the canvas's pointer, wheel and
// double-click events into ViewEvents in window (CSS) pixels and hands them
// to handle(); it calls idle() every EditorHost::kIdlePeriod and drawDirty()
// after each event. After each call it takes what was drawn: the regions
// copied from the frame buffer (editor pixels, put on an editor-sized canvas
// with putImageData, straight from the frame buffer's opaque RGBA) and the
// window areas to show again (the visible canvas, where the picture is
// scaled). Which editor call an event becomes, the modifiers, the widened
// areas, a lost capture and the error screen are the editor host's.
//
// The page has no modal menu that could answer a right press at once, so a
// context menu goes in two rounds: the right press is first passed on with
// the menu dismissed, and the items the control offered are kept for the
// page to show (as an HTML menu); when one is chosen, the same right press
// is handed to the editor host again and this time answered with that item.
// A control builds its menu from what it holds, so it offers the same items
// the second time.
//
// Threads: the page's main thread, like everything of the editor.
class WebEditorView : public ViewSurface {
public:
    struct Menu {
        std::vector<std::string> items;
    };

    // Opens the plug-in's editor on the resources; when they cannot be
    // loaded editor() is null and errorScreen() is what the page shows.
    WebEditorView(IPlugAPP& plugin, const ResourceLocator& resources);
    WebEditorView(const WebEditorView&) = delete;
    WebEditorView& operator=(const WebEditorView&) = delete;

    IGraphics* editor() const { return host_.editor(); }
    const std::string& loadError() const { return host_.loadError(); }
    EditorHost::ErrorScreen errorScreen() const { return host_.errorScreen(); }

    void handle(const ViewEvent& event);
    void idle(IGraphics::Clock::time_point now) { host_.idle(now); }
    void drawDirty() { host_.drawDirty(); }

    // What was drawn since the last clearDrawn(): the whole editor after
    // the view opened or resized.
    const std::vector<IRect>& copied() const { return copied_; }
    const std::vector<IRect>& shown() const { return shown_; }
    void clearDrawn();
    const uint8_t* pixels() const { return host_.editor()->frameBuffer().bytes().data(); }
    // Whether a left press holds the pointer (the page captures it for the canvas).
    bool captured() const { return captured_; }
    // The canvas's size in CSS pixels: the editor's size times its scale.
    EditorHost::Size size() const { return host_.scaledSize(); }

    // The menu a right press asked for, taken once; then chooseMenuItem or nothing.
    std::optional<Menu> takeMenu();
    void chooseMenuItem(int index);

    void copyFrame(const IRect& region) override { copied_.push_back(region); }
    void invalidate(const IRect& area) override { shown_.push_back(area); }
    void setCapture(bool held) override { captured_ = held; }
    void resize(int width, int height) override;
    int popupMenu(const IPopupMenu& menu, int x, int y) override;

private:
    std::vector<IRect> copied_;
    std::vector<IRect> shown_;
    bool captured_ = false;
    std::optional<Menu> menu_;           // asked for, not yet taken by the page
    std::optional<ViewEvent> menuPress_; // the right press of the menu the page shows
    std::optional<ViewEvent> lastRight_; // the latest right press handed on
    int chosenItem_ = -1;                // the answer of a replayed right press
    bool replaying_ = false;
    EditorHost host_; // last: its callbacks use the members above
};
