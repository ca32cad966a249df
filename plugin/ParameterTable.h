#pragma once

#include "PluginConfig.h"

class IPlugAPP;

// The instrument's configuration record and parameter declarations.
PluginConfig corvaneConfig();
void declareParameters(IPlugAPP& plugin);
