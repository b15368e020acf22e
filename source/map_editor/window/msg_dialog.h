#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>

namespace MapEditor {

// The editor's message window: the text and one OK button.
class MsgDialog : public wxDialog {
public:
    MsgDialog(wxWindow *parent, const wxString &message, const wxString &caption, long style = wxOK | wxCENTRE,
              const wxPoint &position = wxDefaultPosition);

private:
    wxBoxSizer *sizer = nullptr;
};

// Shows a modal message window and destroys it.
void showMessage(wxWindow *parent, const wxString &message, const wxString &caption, long style);

}  // namespace MapEditor
