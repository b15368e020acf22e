/*
 * Builds a message window from a text and a standard OK button in nested sizers, and runs it
 * modally from the stack, so that it is gone when showMessage returns.
 */
#include "window/msg_dialog.h"

#include <wx/button.h>
#include <wx/stattext.h>

namespace MapEditor {

MsgDialog::MsgDialog(wxWindow *parent, const wxString &message, const wxString &caption, long style,
                     const wxPoint &position) {
    // The error and information bits are no window styles: the window keeps
    // only the frame bits, with a caption and close box always.
    const long frameBits = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;
    // wxDEFAULT_DIALOG_STYLE already brings the caption, system menu and close box, so
    // wxRESIZE_BORDER is the one bit a caller can add.
    if (!Create(parent, wxID_ANY, caption, position, wxDefaultSize, (style & frameBits) | wxDEFAULT_DIALOG_STYLE,
                "dialog")) {
        return;
    }
    sizer = new wxBoxSizer(wxVERTICAL);
    wxStaticText *text = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    text->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_SWISS)));
    sizer->Add(text, 0, wxALIGN_CENTER | wxALL, 5);
    wxBoxSizer *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(sizer, 1, wxEXPAND);
    wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    // Fitting comes before centring, which needs the final size. The window owns the sizers from
    // here on.
    SetSizerAndFit(top);
    Centre(wxBOTH);
}

void showMessage(wxWindow *parent, const wxString &message, const wxString &caption, long style) {
    MsgDialog dialog(parent, message, caption, style);
    dialog.ShowModal();
}

}  // namespace MapEditor
