/*
 * Handles presses on the step grid and the record that refreshes it. A press goes by cell number
 * to one of three rules: one key per column, one octave cell of a pair, or a plain toggle. Presses
 * notify the controls they change, while a grid record is unpacked into flags and handed to
 * setGridCells() for the whole grid at once.
 */
#include "SeqNoteBtnControl.h"

#include "EditorTags.h"
#include "GridView.h"
#include "IGraphics.h"
#include "ParameterIds.h"
#include "SenderRecord.h"

namespace {
constexpr int kFirstOctaveCell = grid::kOctaveUpRow * grid::kColumns; // 208
constexpr int kFirstToggleCell = grid::kAccentRow * grid::kColumns;   // 240

// Sets a control and notifies it only when its value changes.
void setIfChanged(IControl* c, double v) {
    // Pressing a key that is already lit, with the rest of its column dark, therefore notifies
    // nothing.
    if (c == nullptr || c->value() == v) return;
    c->setValue(v);
    c->notify();
}
} // namespace

SeqNoteBtnControl::SeqNoteBtnControl(int x, int y, const IBitmap& bitmap, int paramIdx)
    : IBSwitchControl(x, y, bitmap, paramIdx), cell_(paramIdx - param::kGridCell0) {}

IControl* SeqNoteBtnControl::cellControl(int cell) const {
    return graphics() != nullptr ? graphics()->getControlWithTag(tag::cellTag(cell)) : nullptr;
}

void SeqNoteBtnControl::onMouseDown(double, double, const IMouseMod&) {
    if (cell_ < 0 || cell_ >= grid::kCells) return;
    if (cell_ < kFirstOctaveCell)
        pressKey();
    else if (cell_ < kFirstToggleCell)
        pressOctave();
    else
        pressToggle();
}

void SeqNoteBtnControl::pressKey() {
    // This key becomes the step's key: light it, darken the column's others.
    const int column = cell_ % grid::kColumns;
    for (int row = 0; row < grid::kKeyRows; ++row) {
        // Cell 35 lies in column 3, so the loop visits cells 3, 19, 35 and so on.
        const int c = row * grid::kColumns + column;
        setIfChanged(c == cell_ ? this : cellControl(c), c == cell_ ? 1.0 : 0.0);
    }
}

void SeqNoteBtnControl::pressOctave() {
    const bool upRow = cell_ < kFirstOctaveCell + grid::kColumns;
    // The two octave rows are 16 cells apart: cell 210 pairs with 226, and 226 with 210.
    IControl* partner = cellControl(upRow ? cell_ + grid::kColumns : cell_ - grid::kColumns);
    const bool wasOn = value() == 1.0;
    setValue(wasOn ? 0.0 : 1.0);
    // Both values are settled before either control notifies.
    if (partner != nullptr) partner->setValue(0.0);
    // Both rows write the step's octave: the cell that ends lit is heard last,
    // and with both dark the octave-down cell goes first.
    IControl* downCell = upRow ? partner : this;
    IControl* upCell = upRow ? this : partner;
    // Pressing dark cell 226 notifies 210 with 0, then 226 with 1. Pressing lit cell 210 notifies
    // 226, then 210, both with 0.
    IControl* first = wasOn ? downCell : partner;
    IControl* last = wasOn ? upCell : this;
    if (first != nullptr) first->notify();
    if (last != nullptr) last->notify();
}

void SeqNoteBtnControl::pressToggle() {
    setValue(value() == 1.0 ? 0.0 : 1.0);
    notify();
}

void SeqNoteBtnControl::onMessage(int msgId, int byteCount, const void* bytes) {
    if (isDisabled() || msgId != 0 || graphics() == nullptr) return;
    // The flags start false, so a null or short record darkens the whole grid.
    GridCells cells{};
    if (bytes != nullptr && byteCount >= static_cast<int>(sender::kGridRecordSize)) {
        const auto* values = static_cast<const uint8_t*>(bytes) + sender::kHeaderSize;
        for (size_t c = 0; c < cells.size(); ++c)
            cells[c] = values[c] != 0;
    }
    setGridCells(*graphics(), cells);
    redraw();
}
