#pragma once

#include <windows.h>

class PreferencesModel;

// The Preferences dialog (resource kPreferencesDialog in Corvane.rc): every
// list filled from the model and refilled after each change, Apply and Config
// handled in place. Returns prefs::kOk or prefs::kCancel; the caller then
// tells the model which. `cancelNow` ends a dialog that is open (a close
// request of the whole program) as Cancel does.
namespace preferences_dialog {
int show(HWND owner, PreferencesModel& model);
void cancelNow();
} // namespace preferences_dialog
