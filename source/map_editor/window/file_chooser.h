#pragma once

#include <string>

#include <wx/string.h>

class wxWindow;
class wxFileDialog;

namespace MapEditor {

// Where the editor's file dialogs get their answers. A session answers
// through the toolkit's dialogs; a scripted session (the environment
// variable "TALVOR_EDITOR_FILE_ANSWERS" names a text file) takes one line of
// that file per dialog, an empty line meaning Cancel and a name without a
// folder meaning that name typed into the folder the dialog shows, so that a
// whole editing session can run without anyone at the screen.
class FileChooser {
public:
    FileChooser();

    // The chosen path in UTF-8, or an empty text for Cancel. The dialog keeps
    // its folder and file for the next use.
    std::string ask(wxFileDialog &dialog);

private:
    std::string answersPath;
    size_t answersUsed = 0;
};

}  // namespace MapEditor
