#pragma once

#include <wx/app.h>

#include "command_line.h"

namespace Shared { namespace Z3mViewer {

class MainWindow;

// The viewer application: opens the main window with what the command line
// asked for and runs the toolkit's event loop, turning an error that leaves
// it into exit status 1.
class App : public wxApp {
public:
    // Reads the command line before the toolkit starts, so that the usage text
    // and argument errors need no display. False: end with status 255.
    static bool readCommandLine(int argc, char **argv);

    bool OnInit() override;
    int OnExit() override;
    int MainLoop() override;

private:
    static StartupValues &startupValues();

    MainWindow *mainWindow = nullptr;
};

}}  // namespace Shared::Z3mViewer
