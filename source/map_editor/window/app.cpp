/*
 * Starts the editor, runs its event loop and ends it; wxWidgets calls OnInit, OnRun and OnExit in
 * that order. OnInit turns a single command-line argument into a path, builds the main window and
 * hands it that path. An exception that leaves the event loop is caught in OnRun, which prints its
 * text and shows the reason in a box.
 */
#include "window/app.h"

#include <cstdio>
#include <exception>

#include <wx/stdpaths.h>

#include "facilities/game_util.h"
#include "util/error_reason.h"
#include "util/system_flags.h"
#include "window/main_window.h"
#include "window/msg_dialog.h"

using Shared::Util::SystemFlags;

namespace MapEditor {

void printUsage() {
    std::printf("\nTalvor map editor %s [Using %s]\n\n", Zorvan::Game::getGameVersion().c_str(),
                static_cast<const char *>(wxString(wxVERSION_STRING).utf8_str()));
    std::printf("Creates or edits talvor/zorvan maps. [.qvm/.xqm]\n\n");
    std::printf("Draw with left mouse button.\nMove map with right mouse button.\n");
    std::printf("Zoom with middle mouse button or mousewheel.\n\n");
}

bool App::OnInit() {
    SystemFlags::VERBOSE_MODE_ENABLED = false;
    // No background log writer is set up: every line is written at once.
    std::string fileName;
    // With no argument or more than one, the name stays empty and the window starts with a new
    // map.
    if (argc == 2) {
        // The toolkit hands the arguments over as text: kept as UTF-8, with
        // '/' as the only separator.
        fileName = std::string(wxString(argv[1]).utf8_str());
        for (char &character : fileName) {
            character = character == '\\' ? '/' : character;
        }
    }
    std::printf("Using wxWidgets version [%d.%d.%d.%d]\n", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER,
                wxSUBRELEASE_NUMBER);
    std::fflush(stdout);
    const std::string appPath(wxStandardPaths::Get().GetExecutablePath().utf8_str());
    mainWindow = new MainWindow(appPath);
    // Shown before initWindow, which makes the OpenGL context current and needs a shown window for
    // it.
    mainWindow->Show();
    mainWindow->initWindow(fileName);
    mainWindow->Update();
    // A relayout once everything is built, so the canvas gets its size.
    const wxPoint position = mainWindow->GetScreenPosition();
    const wxSize size = mainWindow->GetSize();
    mainWindow->SetSize(position.x, position.y, 1, 1, wxSIZE_FORCE);
    // Shrunk to 1 x 1 and then set one pixel narrower than before, so the size really changes and
    // the sizers lay out again.
    mainWindow->SetSize(position.x, position.y, size.GetWidth() - 1, size.GetHeight(), wxSIZE_FORCE);
    mainWindow->Update();
    return true;
}

int App::OnRun() {
    try {
        return wxApp::OnRun();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        const std::string text = Shared::Util::textForToolBox(Shared::Util::errorReason(error));
        showMessage(nullptr, wxString::FromUTF8(text), "Exception",
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxOK | wxCENTRE);
    }
    // Also reached after a caught exception, so the exit code does not tell of one.
    return 0;
}

int App::OnExit() {
    SystemFlags::Close();
    SystemFlags::SHUTDOWN_PROGRAM_MODE = true;
    return 0;
}

}  // namespace MapEditor
