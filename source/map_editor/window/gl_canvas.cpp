/*
 * Forwards the canvas's key, mouse and paint events to the MainWindow, with mouse positions in
 * canvas pixels, and owns the OpenGL context that the window makes current before drawing. Key and
 * wheel events are not skipped here; for keys the window decides that itself.
 */
#include "window/gl_canvas.h"

#include <wx/dcclient.h>

#include "window/main_window.h"

namespace MapEditor {

// clang-format off
wxBEGIN_EVENT_TABLE(GlCanvas, wxGLCanvas)
    EVT_KEY_DOWN(GlCanvas::onKeyDown)
    EVT_KEY_UP(GlCanvas::onKeyUp)
    EVT_MOUSEWHEEL(GlCanvas::onMouseWheel)
    EVT_LEFT_DOWN(GlCanvas::onMouseDown)
    EVT_MOTION(GlCanvas::onMouseMove)
    EVT_PAINT(GlCanvas::onPaint)
wxEND_EVENT_TABLE()
// clang-format on

GlCanvas::GlCanvas(MainWindow *window, wxWindow *parent, const int *attributes)
    : wxGLCanvas(parent, wxID_ANY, attributes, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas"),
      mainWindow(window) {
    context = new wxGLContext(this);
}

// The context goes with the canvas, so drawing must have ended by then: MainWindow::onClose
// releases the program first.
GlCanvas::~GlCanvas() { delete context; }

void GlCanvas::makeContextCurrent() {
    if (context == nullptr) {
        context = new wxGLContext(this);
    }
    context->SetCurrent(*this);
}

void GlCanvas::onKeyDown(wxKeyEvent &event) { mainWindow->onKeyDown(event); }

void GlCanvas::onKeyUp(wxKeyEvent &event) { mainWindow->onKeyUp(event); }

void GlCanvas::onMouseWheel(wxMouseEvent &event) { mainWindow->onMouseWheel(event.GetWheelRotation()); }

void GlCanvas::onMouseDown(wxMouseEvent &event) {
    // Takes the keyboard back from other controls, so that the brush keys work after a click on
    // the map.
    SetFocus();
    if (event.LeftIsDown() || event.LeftDown()) {
        mainWindow->onMouseDown(event.GetX(), event.GetY());
    }
    event.Skip();
}

void GlCanvas::onMouseMove(wxMouseEvent &event) {
    mainWindow->onMouseMove(event, event.GetX(), event.GetY());
    event.Skip();
}

void GlCanvas::onPaint(wxPaintEvent &event) {
    wxPaintDC dc(this);  // a paint handler must validate its window
    mainWindow->repaint();
    event.Skip();
}

}  // namespace MapEditor
