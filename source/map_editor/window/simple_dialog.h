#pragma once

#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>

namespace MapEditor {

// The editor's form: named rows of label, text field and hint, confirmed with
// OK or Cancel. Used once: filled, shown, read.
class SimpleDialog : public wxDialog {
public:
    // The row shows value in its field and hint beside it.
    void addValue(const std::string &name, const std::string &value, const std::string &hint = "");
    // True on OK; each row then holds what its field held, in 7-bit ASCII
    // ('_' for every other character).
    bool show(const std::string &title, bool wide);
    // The first row of the name; empty when there is none.
    std::string getValue(const std::string &name) const;

private:
    std::vector<std::pair<std::string, std::string>> values;
};

}  // namespace MapEditor
