#pragma once

#include <wx/glcanvas.h>

namespace Shared { namespace Z3mViewer {

class MainWindow;

// The OpenGL canvas that fills the main window. It holds the keyboard focus
// and hands its key, motion and wheel input to the window; frames are drawn
// by the window's timer, so the canvas has no paint handler.
class GlCanvas : public wxGLCanvas {
public:
    GlCanvas(MainWindow *mainWindow, int *attributes);
    ~GlCanvas() override;
    GlCanvas(const GlCanvas &) = delete;
    GlCanvas &operator=(const GlCanvas &) = delete;

    // Makes the canvas's context current, creating it first when needed.
    // False when the window cannot take a context yet (not realised).
    bool makeContextCurrent();

    void onMouseWheel(wxMouseEvent &event);
    void onMouseMove(wxMouseEvent &event);
    void onKeyDown(wxKeyEvent &event);
    void onSize(wxSizeEvent &event);

private:
    MainWindow *mainWindow;
    wxGLContext *context = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}}  // namespace Shared::Z3mViewer
