/*
 * Ties the window's OpenGL context to the canvas and passes wheel, motion and key events on to the
 * main window, which holds the view state. The canvas owns its context but only borrows the window
 * pointer.
 */
#include "gl_canvas.h"

#include "main_window.h"

namespace Shared { namespace Z3mViewer {

wxBEGIN_EVENT_TABLE(GlCanvas, wxGLCanvas)
    EVT_MOUSEWHEEL(GlCanvas::onMouseWheel)
    EVT_MOTION(GlCanvas::onMouseMove)
    EVT_KEY_DOWN(GlCanvas::onKeyDown)
    EVT_SIZE(GlCanvas::onSize)
wxEND_EVENT_TABLE()

GlCanvas::GlCanvas(MainWindow *owner, int *attributes)
    : wxGLCanvas(owner, wxID_ANY, attributes, wxDefaultPosition, owner->GetClientSize(), wxFULL_REPAINT_ON_RESIZE,
                 wxT("GLCanvas")),
      mainWindow(owner) {
    context = new wxGLContext(this);
}

GlCanvas::~GlCanvas() { delete context; }

bool GlCanvas::makeContextCurrent() {
    if (context == nullptr) {
        context = new wxGLContext(this);
    }
    // The test for visibility comes first, so SetCurrent is not tried on a hidden canvas; callers
    // must check the result before drawing.
    return IsShownOnScreen() && SetCurrent(*context);
}

void GlCanvas::onMouseWheel(wxMouseEvent &event) {
    // A rotation of 120 goes to the up handler, -120 to the down handler.
    if (event.GetWheelRotation() > 0) {
        mainWindow->onMouseWheelUp(event);
    } else {
        mainWindow->onMouseWheelDown(event);
    }
}

void GlCanvas::onMouseMove(wxMouseEvent &event) { mainWindow->onMouseMove(event); }

void GlCanvas::onKeyDown(wxKeyEvent &event) { mainWindow->onKeyDown(event); }

void GlCanvas::onSize(wxSizeEvent &) { Update(); }

}}  // namespace Shared::Z3mViewer
