#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "IControl.h"
#include "ImageBuffer.h"
#include "TextRasterizer.h"

class IFont;
class IParam;

// Look and timing of an IValueReadoutControl.
struct IValueReadoutStyle {
    struct Colour {
        uint8_t red, green, blue, alpha;
    };
    double textSize = 15.0; // editor pixels
    int paddingX = 7;       // between the text and the box's edge
    int paddingY = 3;
    int gap = 3;           // between the box and the control it describes
    int pointerMargin = 6; // the box keeps this far from the pointer
    std::chrono::milliseconds hideDelay{600};
    Colour text{238, 238, 238, 255};
    Colour fill{18, 18, 22, 225};
    Colour border{150, 150, 160, 255};
};

// A small box that shows the name and value of the parameter the user is
// working on, as "Tempo 123 bpm": while a value control is dragged, wheeled
// or under the pointer. It sits beside that control, never on it nor under
// the pointer, and goes away a moment after the pointer leaves.
//
// It is an overlay: attached last, it spans the whole editor, lets every
// click through and paints only its box. It follows the editor's pointer
// events and idle tick (attachTo() wires both). Value controls are those
// bound to a parameter that is not a switch.
class IValueReadoutControl : public IControl {
public:
    using Style = IValueReadoutStyle;
    using Clock = std::chrono::steady_clock;

    // area: where the box may go (the editor's bounds). Throws ResourceError
    // when the font cannot be rasterized.
    IValueReadoutControl(const IRect& area, const IFont& font, const Style& style = Style());

    // Attaches a readout over every control of the editor and lets it follow
    // the editor's pointer and idle tick.
    static IValueReadoutControl* attachTo(IGraphics& graphics, const IFont& font,
                                          const Style& style = Style());

    // "Name value unit", the value as the parameter shows it; no unit when it has none.
    static std::string readoutText(const IParam& param);
    // Whether a control gets a readout: bound to a parameter that is not a switch.
    static bool describes(const IControl& control);

    bool visible() const { return target_ != nullptr; }
    // The control described, or nullptr when hidden.
    const IControl* target() const { return target_; }
    const std::string& text() const { return text_; }
    // Where the box is drawn; empty when hidden.
    IRect box() const { return visible() ? box_ : IRect{}; }

    // After a mouse event: show for the focused control, or start going away.
    void followPointer();
    // On the editor's tick: hide once the delay after leaving has passed; follow value changes.
    void onIdle(Clock::time_point now);

    void draw(ICanvas& canvas) override;

private:
    // Re-reads the text and re-places the box; repaints what changed.
    void refresh();
    void hide();
    // The first place beside the target that fits the area and keeps clear of the pointer.
    std::optional<IRect> placeBox(int width, int height) const;
    bool clearOfPointer(const IRect& box) const;

    IRect area_;
    Style style_;
    std::unique_ptr<TextRasterizer> rasterizer_;
    const IControl* target_ = nullptr;
    bool leaving_ = false;
    std::optional<Clock::time_point> hideAt_;
    std::string text_;
    ImageBuffer textImage_;
    IRect box_;
};
