/*
 * Runs the readout as a small state machine over target_, leaving_ and hideAt_. Pointer events
 * enter through followPointer(), which picks a target or starts the leaving phase; ticks enter
 * through onIdle(), which ends that phase after the delay. Both go on to refresh(), which renders
 * the text, places the box and marks the changed area dirty, or to hide(), which resets the state.
 * draw() then paints from the cached image and box and does no layout itself.
 */
#include "IValueReadoutControl.h"

#include <algorithm>
#include <array>

#include "IGraphics.h"
#include "IParam.h"

IValueReadoutControl::IValueReadoutControl(const IRect& area, const IFont& font, const Style& style)
    : IControl(area), area_(area), style_(style),
      rasterizer_(std::make_unique<TextRasterizer>(font, style.textSize)) {
    // The control's rectangle is the whole area, so without this it would take the mouse from the
    // controls beneath it.
    setIgnoreMouse(true);
}

IValueReadoutControl* IValueReadoutControl::attachTo(IGraphics& graphics, const IFont& font,
                                                     const Style& style) {
    auto* readout =
        graphics.attach(std::make_unique<IValueReadoutControl>(graphics.bounds(), font, style));
    if (readout == nullptr) return nullptr;
    // The editor owns the readout, so it outlives both listeners' calls.
    graphics.addPointerListener([readout] { readout->followPointer(); });
    graphics.addIdleListener([readout](Clock::time_point now) { readout->onIdle(now); });
    return readout;
}

// A separator is added only together with the part it separates: an empty name gives "123 bpm" and
// an empty label "Tempo 123", with no stray space.
std::string IValueReadoutControl::readoutText(const IParam& param) {
    std::string text = param.displayName();
    if (!text.empty()) text += ' ';
    text += param.displayText();
    if (!param.label().empty()) text += " " + param.label();
    return text;
}

bool IValueReadoutControl::describes(const IControl& control) {
    const IParam* p = control.param();
    return p != nullptr && p->kind() != IParam::Kind::Switch;
}

void IValueReadoutControl::followPointer() {
    const IGraphics* g = graphics();
    if (g == nullptr) return;
    const IControl* focus = g->focusedControl();
    if (focus != nullptr && focus != this && describes(*focus)) {
        // Cancels a hide already under way, so returning to the same control before the delay ends
        // keeps the box up.
        target_ = focus;
        leaving_ = false;
        hideAt_.reset();
        refresh();
        return;
    }
    if (target_ == nullptr) return;
    // target_ stays set, so the box remains visible and follows the value until the delay ends.
    // hideAt_ is left alone: further pointer events must not restart a delay already running.
    leaving_ = true;
    // While it lingers the box must not cover what the pointer has moved onto.
    if (!clearOfPointer(box_)) hide();
}

void IValueReadoutControl::onIdle(Clock::time_point now) {
    if (target_ == nullptr) return;
    if (leaving_) {
        // The delay runs from the first tick after the pointer left.
        if (!hideAt_) {
            // With the default 600 ms, a first tick at t hides the box at the first tick from t +
            // 600 ms on.
            hideAt_ = now + style_.hideDelay;
        } else if (now >= *hideAt_) {
            hide();
            return;
        }
    }
    refresh(); // the value may have changed by other means (automation, a linked control)
}

// Works in the order text, place, repaint, because the box's width comes from the rendered image.
// When neither text nor place has changed nothing is marked dirty, so an idle tick costs no
// repaint.
void IValueReadoutControl::refresh() {
    const IParam* p = target_ != nullptr ? target_->param() : nullptr;
    if (p == nullptr) {
        hide();
        return;
    }
    const std::string text = readoutText(*p);
    // The test for an empty image makes the first refresh after hide() render even if the text is
    // itself empty.
    const bool newText = text != text_ || textImage_.empty();
    if (newText) {
        textImage_ =
            rasterizer_->render(text, style_.text.red, style_.text.green, style_.text.blue);
        text_ = text;
    }
    const std::optional<IRect> placed = placeBox(textImage_.width() + 2 * style_.paddingX,
                                                 rasterizer_->lineHeight() + 2 * style_.paddingY);
    if (!placed) {
        // This drops target_ as well, so the box returns at a later pointer event with a focused
        // control, not at the next tick.
        hide();
        return;
    }
    if (!newText && *placed == box_) return;
    if (graphics() != nullptr) {
        // The old place is repainted to uncover what lay beneath, the new one to show the box.
        graphics()->markDirty(box_);
        graphics()->markDirty(*placed);
    }
    box_ = *placed;
}

void IValueReadoutControl::hide() {
    // Must come before box_ is cleared below, or the old box would stay on the screen.
    if (target_ != nullptr && graphics() != nullptr) graphics()->markDirty(box_);
    target_ = nullptr;
    leaving_ = false;
    hideAt_.reset();
    text_.clear();
    textImage_ = ImageBuffer();
    box_ = IRect{};
}

std::optional<IRect> IValueReadoutControl::placeBox(int width, int height) const {
    const IRect t = target_->rect();
    const int gap = style_.gap;
    // The offset is negative when the box is wider than the control: left 100, width 40 and a box
    // 94 wide give 73, so 27 pixels stick out on either side.
    const int centreX = t.left + (t.width() - width) / 2;
    const int centreY = t.top + (t.height() - height) / 2;
    // Above or below, slid sideways into the area; then beside; then a corner.
    auto slideX = [&](int x) {
        // std::max keeps the upper bound from falling below the lower one, which std::clamp does
        // not allow. A box wider than the area then starts at its left edge and fails the fit test
        // below.
        return std::clamp(x, area_.left, std::max(area_.left, area_.right - width));
    };
    auto slideY = [&](int y) {
        return std::clamp(y, area_.top, std::max(area_.top, area_.bottom - height));
    };
    const std::array<IRect, 8> candidates = {
        IRect::fromSize(slideX(centreX), t.top - gap - height, width, height),
        IRect::fromSize(slideX(centreX), t.bottom + gap, width, height),
        IRect::fromSize(t.right + gap, slideY(centreY), width, height),
        IRect::fromSize(t.left - gap - width, slideY(centreY), width, height),
        IRect::fromSize(area_.left, area_.top, width, height),
        IRect::fromSize(area_.right - width, area_.top, width, height),
        IRect::fromSize(area_.left, area_.bottom - height, width, height),
        IRect::fromSize(area_.right - width, area_.bottom - height, width, height)};
    // Equality with the intersection means the box lies wholly inside the area. The first
    // candidate to pass wins, so their order is the order of preference.
    for (const IRect& box : candidates)
        if (area_.intersection(box) == box && !box.intersects(t) && clearOfPointer(box)) return box;
    return std::nullopt;
}

bool IValueReadoutControl::clearOfPointer(const IRect& box) const {
    const IGraphics* g = graphics();
    if (g == nullptr || !g->mouseInside()) return true;
    // The negative inset grows the box, so a pointer within the margin outside it counts as
    // covered.
    return !box.inset(-style_.pointerMargin).contains(g->mouseX(), g->mouseY());
}

void IValueReadoutControl::draw(ICanvas& canvas) {
    if (!visible()) return;
    canvas.fillRect(box_, style_.fill.red, style_.fill.green, style_.fill.blue, style_.fill.alpha);
    canvas.strokeRect(box_, style_.border.red, style_.border.green, style_.border.blue,
                      style_.border.alpha);
    canvas.drawImage(textImage_, box_.left + style_.paddingX, box_.top + style_.paddingY);
}
