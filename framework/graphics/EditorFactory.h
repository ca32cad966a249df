#pragma once

#include <memory>

#include "IGraphics.h"

// Opens the editor of a plug-in without any window: builds an IGraphics of
// the configured size (60 frames per second, scale 1, the configured size
// limits), runs the plug-in's layout function once, gives every bound
// control its parameter's current value without notifying, and attaches the
// editor to the plug-in so control messages reach it. Destroying the editor
// detaches it.
//
// Throws ResourceError when the layout cannot load a bitmap or font.
std::unique_ptr<IGraphics> createEditor(IPlugAPP& plugin, const ResourceLocator& resources);
