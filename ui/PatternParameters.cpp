/*
 * Spreads one pattern number over the octave and key parameters.
 */
#include "PatternParameters.h"

#include "IPlugAPP.h"
#include "ParameterIds.h"

void matchPatternParameters(IPlugAPP& plugin, int pattern) {
    if (pattern < 0 || pattern >= 24) return;
    // Pattern 17 stores 0 and 1 here, then lights key 5.
    plugin.param(param::kOctav2)->set(pattern < 12 ? 1.0 : 0.0);
    plugin.param(param::kOctav3)->set(pattern >= 12 ? 1.0 : 0.0);
    for (int i = 0; i < param::kPatternButtons; ++i)
        plugin.param(param::kPatternButton0 + i)->set(i == pattern % 12 ? 1.0 : 0.0);
}
