#pragma once

// Resource ids of Corvane.rc, shared with the code (plain macros: the
// resource compiler reads this file too).
#define kPreferencesDialog 101
