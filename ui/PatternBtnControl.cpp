#include "PatternBtnControl.h"

#include <array>
#include <string>

#include "EditorTags.h"
#include "GridView.h"
#include "IGraphics.h"
#include "RecordValue.h"
#include "SynthVoice.h"

namespace {
constexpr std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                    "F#", "G",  "G#", "A",  "A#", "B"};

void setAndNotify(IControl* c, double v) {
    if (c == nullptr) return;
    c->setValue(v);
    c->notify();
}
} // namespace

PatternBtnControl::PatternBtnControl(int x, int y, const IBitmap& bitmap, int paramIdx, int ownTag,
                                     SynthVoice& voice)
    : IBSwitchControl(x, y, bitmap, paramIdx), ownTag_(ownTag), voice_(voice) {}

bool PatternBtnControl::isOctaveButton() const {
    return ownTag_ == tag::kOctav2 || ownTag_ == tag::kOctav3;
}

IControl* PatternBtnControl::withTag(int t) const {
    return graphics() != nullptr ? graphics()->getControlWithTag(t) : nullptr;
}

void PatternBtnControl::onMouseDown(double x, double y, const IMouseMod& mod) {
    IBSwitchControl::onMouseDown(x, y, mod); // toggles this button and notifies
    if (isOctaveButton()) {
        IControl* octav2 = withTag(tag::kOctav2);
        IControl* octav3 = withTag(tag::kOctav3);
        const std::array<std::pair<IControl*, double>, 2> wanted = {
            std::pair{octav2, ownTag_ == tag::kOctav2 ? 1.0 : 0.0},
            std::pair{octav3, ownTag_ == tag::kOctav3 ? 1.0 : 0.0}};
        for (const auto& [c, v] : wanted) {
            if (c == nullptr || c->value() == v) continue;
            setAndNotify(c, v);
        }
        return;
    }
    // Darken every lit key, this one included, then light this one: a click on
    // the lit key selects its pattern again.
    for (int t = tag::kFirstPatternKey; t <= tag::kLastPatternKey; ++t) {
        IControl* key = withTag(t);
        if (key != nullptr && key->value() == 1.0) setAndNotify(key, 0.0);
    }
    setAndNotify(this, 1.0);
}

void PatternBtnControl::onMessage(int msgId, int byteCount, const void* bytes) {
    if (isDisabled() || msgId != 0 || graphics() == nullptr) return;
    const int32_t pattern = recordValue(byteCount, bytes);
    // Octave buttons first: the key's notification selects key + 12 x bank, so
    // the bank must already be the pattern's own.
    setAndNotify(withTag(tag::kOctav2), pattern < 12 ? 1.0 : 0.0);
    setAndNotify(withTag(tag::kOctav3), pattern >= 12 ? 1.0 : 0.0);
    const int key = static_cast<int>(((pattern % 12) + 12) % 12);
    for (int t = tag::kFirstPatternKey; t <= tag::kLastPatternKey; ++t) {
        IControl* c = withTag(t);
        const double v = t - tag::kFirstPatternKey == key ? 1.0 : 0.0;
        if (c == nullptr || c->value() == v) continue;
        setAndNotify(c, v);
    }
    redraw();
}

void PatternBtnControl::createContextMenu(IPopupMenu& menu) {
    if (isOctaveButton()) return;
    menu.addItem("Clear pattern");
    menu.addItem("Randomize pattern");
    for (const char* bank : {"2", "3"})
        for (const char* note : kNoteNames)
            menu.addItem(std::string("Copy to pattern ") + note + " on octav " + bank);
}

void PatternBtnControl::onContextMenuSelection(int index) {
    if (index < 0 || index >= kMenuItems || isOctaveButton()) return;
    PatternSequencer& store = voice_.sequencer();
    // The pattern this key selects in the bank on show, read now.
    const int source = (ownTag_ - tag::kFirstPatternKey) +
                       PatternSequencer::kBankSize * static_cast<int>(store.octaveBank);
    if (!PatternSequencer::validPattern(source)) return;
    if (index == 0) {
        store.clearPattern(source);
        refreshGrid();
    } else if (index == 1) {
        store.randomizePattern(source);
        refreshGrid();
    } else {
        store.copyPattern(source, index - 2);
    }
}

void PatternBtnControl::refreshGrid() {
    // Shows the current pattern, which differs from the edited one when this key is not lit.
    if (graphics() != nullptr) setGridCells(*graphics(), voice_.sequencer().patternToGrid());
}
