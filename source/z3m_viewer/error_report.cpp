#include "error_report.h"

#include <cstdio>
#include <wx/msgdlg.h>

#include "startup_settings.h"

namespace Shared { namespace Z3mViewer {

void reportError(const std::string &caption, const std::string &text, bool failsUnattendedRun) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    StartupSettings &settings = startupSettings();
    if (settings.unattended) {
        settings.unattendedRunFailed = settings.unattendedRunFailed || failsUnattendedRun;
        return;
    }
    wxMessageDialog box(nullptr, wxString::FromUTF8(text.c_str()), wxString::FromUTF8(caption.c_str()),
                        wxOK | wxICON_ERROR);
    box.ShowModal();
}

}}  // namespace Shared::Z3mViewer
