#include "error_report.h"

#include <cstdio>
#include <wx/msgdlg.h>

#include "startup_settings.h"
#include "util/error_reason.h"

namespace Shared { namespace Z3mViewer {

void reportError(const std::string &caption, const std::string &text, bool failsUnattendedRun) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    StartupSettings &settings = startupSettings();
    if (settings.unattended) {
        settings.unattendedRunFailed = settings.unattendedRunFailed || failsUnattendedRun;
        return;
    }
    // The box gives the reason alone, sized to the screen; the whole text,
    // trace and all, went to the output above.
    const std::string shown = Shared::Util::textForToolBox(Shared::Util::errorReason(text));
    wxMessageDialog box(nullptr, wxString::FromUTF8(shown.c_str()), wxString::FromUTF8(caption.c_str()),
                        wxOK | wxICON_ERROR);
    box.ShowModal();
}

}}  // namespace Shared::Z3mViewer
