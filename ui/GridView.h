#pragma once

#include "GridCells.h"

class IGraphics;

// Shows a grid on the 288 cell controls (tags 1..288) and passes every
// change on to the cell's parameter. Cells that turn off are notified before
// cells that turn on, because both octave rows write the same step field and
// the cell that ends lit must be heard last. Cells already showing their
// entry are left alone, so an unchanged grid costs no parameter traffic.
void setGridCells(IGraphics& graphics, const GridCells& cells);
