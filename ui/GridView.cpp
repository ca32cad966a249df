/*
 * Shows the given pattern on the grid, skipping cells without a control and controls that already
 * have the right value.
 */
#include "GridView.h"

#include "EditorTags.h"
#include "IGraphics.h"

void setGridCells(IGraphics& graphics, const GridCells& cells) {
    for (int g = 0; g < grid::kCells; ++g) {
        IControl* cell = graphics.getControlWithTag(tag::cellTag(g));
        const double target = cells[static_cast<size_t>(g)] ? 1.0 : 0.0;
        if (cell != nullptr && cell->value() != target) cell->show(target);
    }
}
