#include "app.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include "command_line.h"
#include "main_window.h"
#include "startup_settings.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::SystemFlags;

namespace Shared { namespace Z3mViewer {

StartupValues &App::startupValues() {
    static StartupValues values;
    return values;
}

bool App::readCommandLine(int argc, char **argv) {
    SystemFlags::VERBOSE_MODE_ENABLED = false;
    std::printf("Using wxWidgets version [%d.%d.%d.%d]\n", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER,
                wxSUBRELEASE_NUMBER);
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool proceed = parseCommandLine(arguments, startupValues());
    std::fflush(stdout);
    return proceed;
}

namespace {

// One line a user can act on: started from a checkout (or any folder without
// the settings) the viewer says which variable to set; any other reason is
// told without its stack trace.
std::string startFailureText(const std::exception &error) {
    const char *folder = std::getenv("RAVAVEZORI");
    if (folder == nullptr || folder[0] == '\0') {
        return "z3mviewer: no settings (zorvan.ini) in the working folder: set RAVAVEZORI to the game's data folder "
               "(RAVAVEZORI=$PWD/data in a checkout)";
    }
    const auto *raised = dynamic_cast<const Shared::Platform::talvor_runtime_error *>(&error);
    std::string text = raised != nullptr ? raised->message() : std::string(error.what());
    for (char &c : text) {
        if (c == '\n') c = ' ';
    }
    return "z3mviewer: " + text;
}

}  // namespace

bool App::OnInit() {
    StartupValues &values = startupValues();
    values.appPath = std::string(wxStandardPaths::Get().GetExecutablePath().mb_str());

    try {
        mainWindow = new MainWindow(values.unit, values.modelPath, values.particlePath,
                                    values.projectileParticlePath, values.splashParticlePath, values.animationValue,
                                    values.particleLoopValue, values.zoom, values.rotX, values.rotY, values.appPath);
    } catch (const std::exception &error) {
        // The settings could not be read, for instance: there is no window.
        std::printf("%s\n", startFailureText(error).c_str());
        std::fflush(stdout);
        return false;
    }
    mainWindow->Show();
    mainWindow->Update();
    mainWindow->init();
    return true;
}

int App::OnExit() {
    SystemFlags::Close();
    SystemFlags::SHUTDOWN_PROGRAM_MODE = true;
    std::fflush(stdout);
    return 0;
}

int App::MainLoop() {
    try {
        const int result = wxApp::MainLoop();
        // An unattended run whose loading or saving failed did not do its job.
        return result == 0 && startupSettings().unattendedRunFailed ? 1 : result;
    } catch (const std::exception &error) {
        std::printf("%s\n", error.what());
        std::fflush(stdout);
        if (!startupSettings().unattended) {
            wxMessageDialog box(nullptr, wxString::FromUTF8(error.what()), wxT("Exception"), wxOK | wxICON_ERROR);
            box.ShowModal();
        }
        return 1;
    }
}

}}  // namespace Shared::Z3mViewer
