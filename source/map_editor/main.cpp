// The map editor's entry: the toolkit's application with its asserts off.
#include <wx/log.h>

#include "window/app.h"

wxIMPLEMENT_APP_NO_MAIN(MapEditor::App);

int main(int argc, char **argv) {
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
