/*
 * Paints a dot on the pattern keys whose bit is set in a content mask, for one bank of twelve at a
 * time. A message brings a new mask and an idle tick reads the bank again; both go through
 * showChanges(), which compares old and new dots before storing the new state. draw() uses that
 * stored state.
 */
#include "PatternContentMarks.h"

#include <memory>

#include "EditorTags.h"
#include "IGraphics.h"
#include "RecordValue.h"

namespace {
constexpr int kKeys = 12;
constexpr int kColumns = 4;
// The dot sits in the key's top-right corner, clear of its name, inside the
// body of a black key as of a white one.
constexpr int kDotRight = 10; // from the key's right edge to the dot's
constexpr int kDotTop = 6;
} // namespace

PatternContentMarks::PatternContentMarks(int x, int y, int keyWidth, int keyHeight,
                                         const IBitmap& dot)
    : IControl(IRect::fromSize(x, y, kColumns * keyWidth, (kKeys / kColumns) * keyHeight)),
      keyWidth_(keyWidth), keyHeight_(keyHeight), dot_(dot) {
    setIgnoreMouse(true);
}

PatternContentMarks* PatternContentMarks::attachTo(IGraphics& graphics, int x, int y, int keyWidth,
                                                   int keyHeight, const IBitmap& dot) {
    auto* marks =
        graphics.attach(std::make_unique<PatternContentMarks>(x, y, keyWidth, keyHeight, dot),
                        tag::kPatternContent);
    if (marks == nullptr) return nullptr;
    // The editor owns the marks, so they outlive the listener's calls.
    graphics.addIdleListener([marks](IGraphics::Clock::time_point) { marks->onIdle(); });
    return marks;
}

IRect PatternContentMarks::dotRect(int key) const {
    // Keys run left to right in rows of four, so key 5 is column 1, row 1.
    const int x =
        rect().left + (key % kColumns) * keyWidth_ + keyWidth_ - kDotRight - dot_.frameWidth();
    const int y = rect().top + (key / kColumns) * keyHeight_ + kDotTop;
    return IRect::fromSize(x, y, dot_.frameWidth(), dot_.frameHeight());
}

bool PatternContentMarks::marked(int key) const {
    // Key 3 in bank 1 tests bit 15. The range check comes first, so an invalid key never reaches
    // the shift.
    return key >= 0 && key < kKeys && ((content_ >> (key + kKeys * bank_)) & 1) != 0;
}

int PatternContentMarks::shownBank() const {
    const IGraphics* g = graphics();
    const IControl* octav3 = g != nullptr ? g->getControlWithTag(tag::kUpperBank) : nullptr;
    return octav3 != nullptr && octav3->value() == 1.0 ? 1 : 0;
}

void PatternContentMarks::onMessage(int msgId, int byteCount, const void* bytes) {
    if (msgId != 0) return;
    // A record too short for a value reads as 0, which removes all dots.
    showChanges(recordValue(byteCount, bytes), shownBank());
}

void PatternContentMarks::onIdle() {
    // The mask is passed back unchanged, so only a change of bank can cause redrawing here.
    showChanges(content_, shownBank());
}

void PatternContentMarks::showChanges(int32_t content, int bank) {
    IGraphics* g = graphics();
    for (int k = 0; k < kKeys && g != nullptr; ++k) {
        // The old state must stay in the fields until the loop ends. If patterns 3 and 15 both
        // hold notes, a change of bank leaves key 3 untouched.
        const bool before = ((content_ >> (k + kKeys * bank_)) & 1) != 0;
        const bool after = ((content >> (k + kKeys * bank)) & 1) != 0;
        if (before != after) g->markDirty(dotRect(k));
    }
    content_ = content;
    bank_ = bank;
}

void PatternContentMarks::draw(ICanvas& canvas) {
    for (int k = 0; k < kKeys; ++k)
        if (marked(k)) {
            const IRect r = dotRect(k);
            canvas.drawBitmap(dot_, 0, r.left, r.top);
        }
}
