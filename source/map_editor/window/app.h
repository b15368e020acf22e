#pragma once

#include <wx/app.h>

namespace MapEditor {

class MainWindow;

// The usage text on standard output.
void printUsage();

// The editor's application: the command line, the main window and the last
// guard around the event loop.
class App : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

private:
    MainWindow *mainWindow = nullptr;
};

}  // namespace MapEditor
