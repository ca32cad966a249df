#include "GridView.h"

#include "EditorTags.h"
#include "IGraphics.h"

void setGridCells(IGraphics& graphics, const GridCells& cells) {
    for (int pass = 0; pass < 2; ++pass) {
        const bool turningOn = pass == 1;
        for (int g = 0; g < grid::kCells; ++g) {
            if (cells[static_cast<size_t>(g)] != turningOn) continue;
            IControl* cell = graphics.getControlWithTag(tag::kFirstCell + g);
            const double target = turningOn ? 1.0 : 0.0;
            if (cell == nullptr || cell->value() == target) continue;
            cell->setValue(target);
            cell->notify();
        }
    }
}
