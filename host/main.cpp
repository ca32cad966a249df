#include <iostream>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "StandaloneApp.h"

wxIMPLEMENT_APP_NO_MAIN(StandaloneApp);

int main(int argc, char** argv) {
    // Without a display the toolkit cannot start; instead of its own message,
    // say what to use instead and leave with a plain failure status.
    wxLog::EnableLogging(false);
    if (!wxEntryStart(argc, argv)) {
        std::cerr << "corvane: no display to open a window on (is DISPLAY or WAYLAND_DISPLAY "
                     "set?); use corvane-render to render offline\n";
        return 1;
    }
    wxLog::EnableLogging(true);
    int status = -1;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return status;
}
