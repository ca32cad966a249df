#pragma once

class IPlugAPP;

// Sets the "Octav 2"/"Octav 3" and "Pattern button0".."Pattern button11"
// parameters so that they light the octave and key of `pattern` (0..23):
// "Octav 2" for 0..11, "Octav 3" for 12..23, the key pattern mod 12. The
// values are stored only, without OnParamChange, so the instrument's pattern
// selection is left as it is; the editor then takes them as it opens.
// A pattern outside 0..23 changes nothing.
void matchPatternParameters(IPlugAPP& plugin, int pattern);
