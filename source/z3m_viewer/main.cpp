/*
 * Reads the command line before the toolkit starts, so that a refused one exits with 255 and no
 * window.
 */
#include <wx/app.h>
#include <wx/log.h>

#include "app.h"
#include "graphics/image_readers.h"

wxIMPLEMENT_APP_NO_MAIN(Shared::Z3mViewer::App);

int main(int argc, char **argv) {
    if (!Shared::Z3mViewer::App::readCommandLine(argc, argv)) {
        return 255;
    }
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    Shared::Graphics::initImageReaders();
    return wxEntry(argc, argv);
}
