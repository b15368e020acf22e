#include "window/file_chooser.h"

#include <cstdlib>
#include <fstream>

#include <wx/filedlg.h>

namespace MapEditor {

FileChooser::FileChooser() {
    if (const char *path = std::getenv("TALVOR_EDITOR_FILE_ANSWERS")) {
        answersPath = path;
    }
}

std::string FileChooser::ask(wxFileDialog &dialog) {
    if (answersPath.empty()) {
        return dialog.ShowModal() == wxID_OK ? std::string(dialog.GetPath().utf8_str()) : std::string();
    }
    // The file is read again for each dialog, so its writer may add answers
    // while the session runs.
    std::ifstream answers(answersPath);
    std::string line;
    for (size_t i = 0; i <= answersUsed; ++i) {
        if (!std::getline(answers, line)) {
            return "";
        }
    }
    ++answersUsed;
    if (line.empty()) {
        return line;
    }
    if (line.find('/') == std::string::npos) {
        // A bare name is typed into the folder the dialog shows.
        std::string folder(dialog.GetDirectory().utf8_str());
        if (!folder.empty() && folder.back() != '/') {
            folder += '/';
        }
        line = folder + line;
    }
    dialog.SetPath(wxString::FromUTF8(line));
    return line;
}

}  // namespace MapEditor
