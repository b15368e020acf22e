/*
 * Turns named rows into a form of three columns and gives back what was typed. The second string
 * of a row changes its meaning on the way: until OK it holds value and hint joined by a bar,
 * afterwards the text of the field alone. The calls therefore go addValue, show, getValue, and the
 * values are of use once show has returned true.
 */
#include "window/simple_dialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace MapEditor {

namespace {

// Works by character, not by UTF-8 byte, so an accented letter becomes one underscore, not two.
std::string asciiOf(const wxString &text) {
    std::string result;
    for (const wxUniChar character : text) {
        const wxUint32 code = character.GetValue();
        result.push_back(code < 128 ? static_cast<char>(code) : '_');
    }
    return result;
}

}  // namespace

void SimpleDialog::addValue(const std::string &name, const std::string &value, const std::string &hint) {
    values.emplace_back(name, value + "|" + hint);
}

bool SimpleDialog::show(const std::string &title, bool wide) {
    Create(nullptr, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
           "dialog");
    wxBoxSizer *top = new wxBoxSizer(wxVERTICAL);
    wxFlexGridSizer *grid = new wxFlexGridSizer(3, 0, 0);
    std::vector<wxTextCtrl *> fields;
    for (const std::pair<std::string, std::string> &row : values) {
        // The first bar parts the row: "8|players" gives the value "8" and the hint "players".
        const size_t bar = row.second.find('|');
        const std::string value = bar == std::string::npos ? row.second : row.second.substr(0, bar);
        const std::string hint = bar == std::string::npos ? row.second : row.second.substr(bar + 1);
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(row.first), wxDefaultPosition, wxDefaultSize,
                                   0, "staticText"),
                  0, wxALL, 5);
        wxTextCtrl *field = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(value), wxDefaultPosition,
                                           wxDefaultSize, 0, wxDefaultValidator, "text");
        if (wide) {
            const wxSize size = field->GetSize();
            field->SetMinSize(wxSize(size.GetWidth() * 4, size.GetHeight()));
        }
        fields.push_back(field);
        grid->Add(field, 0, wxALL, 5);
        // Added even for an empty hint: a missing cell would shift all later rows by one column.
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(hint)), 0, wxALL, 5);
    }
    top->Add(grid, 0);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    if (ShowModal() == wxID_CANCEL) {
        return false;
    }
    // fields has one entry per row in the same order, so one index serves both.
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].second = asciiOf(fields[i]->GetValue());
    }
    return true;
}

std::string SimpleDialog::getValue(const std::string &name) const {
    for (const std::pair<std::string, std::string> &row : values) {
        if (row.first == name) {
            return row.second;
        }
    }
    return "";
}

}  // namespace MapEditor
