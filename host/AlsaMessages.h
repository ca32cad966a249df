#pragma once

// The ALSA library prints configuration complaints to stderr on every probe of
// a machine without a sound card; the host reports device problems itself
// (message box, one stderr line), so those messages are switched off.
// Process-wide; call once at start-up.
void silenceAlsaLibraryMessages();
