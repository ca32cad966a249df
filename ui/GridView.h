#pragma once

#include "GridCells.h"

class IGraphics;

// Shows a grid the instrument reported on the 288 cell controls (tags
// 1..288). The cells and the parameters they mirror take the new values
// without an edit: the grid may be older than the instrument's current
// pattern (a record that waited in a full channel while the pattern changed),
// and writing it back would copy one pattern's cells into another. Cells
// already showing their entry are left alone.
void setGridCells(IGraphics& graphics, const GridCells& cells);
