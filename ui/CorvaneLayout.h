#pragma once

#include "ResourceLocator.h"

class Corvane;
class IGraphics;

// Builds the Corvane editor on a fresh 1130 x 840 IGraphics: loads the font
// and bitmaps and attaches every control in drawing order. The editor knows the
// instrument only through its parameters, its records and its commands.
void layoutCorvaneEditor(IGraphics& graphics);

// Registers layoutCorvaneEditor as the plug-in's layout function, so that
// createEditor / EditorPanel build the Corvane editor for it (the instrument
// brings the parameters that show its pattern up to date first, editorOpenCallback).
void installCorvaneEditor(Corvane& plugin);

// Where an installed program finds the editor's bitmaps and font: beside the
// executable, in its "resources" folder, or in ../share/corvane.
ResourceLocator corvaneResources();
