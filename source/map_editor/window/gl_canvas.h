#pragma once

#include <wx/glcanvas.h>

namespace MapEditor {

class MainWindow;

// The OpenGL surface the map is drawn into; hands its input to the window.
class GlCanvas : public wxGLCanvas {
public:
    GlCanvas(MainWindow *mainWindow, wxWindow *parent, const int *attributes);
    ~GlCanvas() override;

    void makeContextCurrent();

private:
    void onKeyDown(wxKeyEvent &event);
    void onKeyUp(wxKeyEvent &event);
    void onMouseWheel(wxMouseEvent &event);
    void onMouseDown(wxMouseEvent &event);
    void onMouseMove(wxMouseEvent &event);
    void onPaint(wxPaintEvent &event);

    MainWindow *mainWindow;
    wxGLContext *context = nullptr;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace MapEditor
