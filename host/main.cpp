#include <iostream>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "CommandLine.h"
#include "StandaloneApp.h"

wxIMPLEMENT_APP_NO_MAIN(StandaloneApp);

int main(int argc, char** argv) {
    // --help and --version answer on the terminal before any window or device.
    const command_line::Parsed parsed =
        command_line::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.error) {
        std::cerr << "corvane: " << *parsed.error << '\n';
        return 2;
    }
    if (parsed.help) {
        std::cout << command_line::usage();
        return 0;
    }
    if (parsed.version) {
        std::cout << command_line::versionLine() << '\n';
        return 0;
    }

    // Without a display the toolkit cannot start; instead of its own message,
    // say what to use instead and leave with a plain failure status.
    wxLog::EnableLogging(false);
    if (!wxEntryStart(argc, argv)) {
        std::cerr << "corvane: no display to open a window on (is DISPLAY or WAYLAND_DISPLAY "
                     "set?); use corvane-render to render offline\n";
        return 1;
    }
    wxLog::EnableLogging(true);
    static_cast<StandaloneApp*>(wxTheApp)->setSongToOpen(parsed.song);
    int status = -1;
    if (wxTheApp->CallOnInit()) {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return status;
}
