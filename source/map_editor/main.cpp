// The map editor's entry: the usage text before the toolkit starts (it needs
// no display), then the toolkit's application with its asserts off.
#include <cstdio>

#include <wx/log.h>

#include "window/app.h"

wxIMPLEMENT_APP_NO_MAIN(MapEditor::App);

int main(int argc, char **argv) {
    // Any single argument beginning with '-' asks for the usage text.
    if (argc == 2 && argv[1][0] == '-') {
        MapEditor::printUsage();
        std::fflush(stdout);
        return 0;
    }
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
