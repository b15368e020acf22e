// The user's actions on the view: keys, mouse, menu commands, and the three
// operations that rebuild the scene (Clear All, Restart, Close).
#include <GL/glew.h>
#include <cstdio>
#include <exception>
#include <wx/filedlg.h>
#include <wx/menu.h>

#include "error_report.h"
#include "gl_canvas.h"
#include "graphics/particle_system_type_projectile.h"
#include "graphics/particle_system_type_splash.h"
#include "graphics/unit_particle_system_type.h"
#include "main_window.h"
#include "renderer.h"
#include "util/conversion.h"

using Shared::Util::clampFloat;
using Shared::Util::clampInt;
using Shared::Util::formatFloat;

namespace Shared { namespace Z3mViewer {

namespace {

// Ten ticks a second. Each tick adds speed to anim, so at a speed of 0.02 one turn of the
// animation, 1.0, takes 50 ticks or about five seconds.
const int timerPeriodMillis = 100;
const float minZoom = 0.1f;
const float maxZoom = 10.0f;
const int maxRotationStep = 10;

float stepBrightness(float value, float step) { return clampFloat(value + step, 0.0f, 1.0f); }

// onTimer relies on the cap of 1.0: it takes off at most one turn per tick, so a larger step would
// let anim run past 1.0. A speed of 0.4 becomes 0.6, and 0.8 becomes 1.0 rather than 1.2.
float faster(float speed) { return speed * 1.5f > 1.0f ? 1.0f : speed * 1.5f; }

}  // namespace

// Turns a bare key into the id of its menu command, or -1 when it has none. onKeyDown takes any
// value from 0 up as a command, so the ids must not be negative.
int MainWindow::plainKeyShortcut(const wxKeyEvent &event) {
    // With a modifier held the key is left to the accelerators, which see it after event.Skip() in
    // onKeyDown; answering here as well could run such a command twice.
    if (event.ControlDown() || event.AltDown() || event.MetaDown()) {
        return -1;
    }
    const int key = event.GetKeyCode();
    if (key == 'R') return miRestart;
    if (key == '-') return miSpeedSlower;
    // A key-down event carries the unshifted key, so a plus typed as Shift and = arrives as '='
    // with the shift state set.
    if (key == '+' || (key == '=' && event.ShiftDown())) return miSpeedFaster;
    // Relies on the eight colour ids being consecutive from miColorRed: '0' gives miColorRed
    // itself and '5' gives miColorRed + 5.
    if (key >= '0' && key <= '7') return miColorRed + (key - '0');
    return -1;
}

void MainWindow::stopTimer() {
    if (timer != nullptr) timer->Stop();
}

void MainWindow::startTimer() {
    if (timer != nullptr) timer->Start(timerPeriodMillis, wxTIMER_CONTINUOUS);
}

void MainWindow::updateStatusLine() {
    const float shownSpeed = static_cast<float>(speed * 1000.0);
    const std::string text = statusbarText + " animation speed: " + formatFloat(shownSpeed, 2) +
                             " anim value: " + formatFloat(anim, 2) + " zoom: " + formatFloat(zoom, 2) +
                             " rotX: " + formatFloat(rotX, 2) + " rotY: " + formatFloat(rotY, 2);
    GetStatusBar()->SetStatusText(wxString::FromUTF8(text.c_str()));
}

void MainWindow::onKeyDown(wxKeyEvent &event) {
    try {
        const int key = event.GetKeyCode();
        // The particle menu commands read this flag to choose between adding to the view and
        // replacing it. Ctrl itself is also recognised by its key code, since the modifier state
        // may not yet include the key being pressed.
        isControlKeyPressed = event.ControlDown() || key == WXK_CONTROL;
        switch (key) {
        case 'W':
            glClearColor(0.6f, 0.6f, 0.6f, 1.0f);
            break;
        case WXK_HOME:
        case WXK_END:
            backBrightness = stepBrightness(backBrightness, key == WXK_HOME ? 0.1f : -0.1f);
            glClearColor(backBrightness, backBrightness, backBrightness, 1.0f);
            break;
        case WXK_PAGEUP:
        case WXK_PAGEDOWN: {
            lightBrightness = stepBrightness(lightBrightness, key == WXK_PAGEUP ? 0.1f : -0.1f);
            const float ambient[] = {lightBrightness, lightBrightness, lightBrightness, 1.0f};
            glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
            break;
        }
        case WXK_NUMPAD_ADD:
            speed = faster(speed);
            updateStatusLine();
            break;
        case WXK_NUMPAD_SUBTRACT:
            speed /= 1.5f;
            updateStatusLine();
            break;
        default:
            break;
        }
        std::printf("pressed %d\n", key);
        std::fflush(stdout);
        // The toolkit takes no menu accelerator without a modifier (R, -, +,
        // 0 to 7), so the canvas hands those keys to their menu commands.
        const int shortcut = plainKeyShortcut(event);
        if (shortcut >= 0) {
            wxCommandEvent command(wxEVT_MENU, shortcut);
            command.SetEventObject(this);
            GetEventHandler()->ProcessEvent(command);
        }
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
    // The accelerators with Ctrl see the key after the canvas.
    event.Skip();
}

void MainWindow::onMouseMove(wxMouseEvent &event) {
    try {
        const int x = event.GetX();
        const int y = event.GetY();
        if (event.LeftIsDown()) {
            // The clamp limits one event to 10 units of rotation either way: a jump of 40 pixels
            // counts as 10.
            rotX += clampInt(lastX - x, -maxRotationStep, maxRotationStep);
            rotY += clampInt(lastY - y, -maxRotationStep, maxRotationStep);
            updateStatusLine();
            onPaint();
        } else if (event.RightIsDown()) {
            // Moves to the left or up count as positive and zoom in: 6 pixels left and 4 up give d
            // = 10 and a factor of 1.1. A jump of more than 100 pixels the other way makes the
            // factor negative, and the clamp then yields minZoom.
            const int d = (lastX + lastY) - (x + y);
            zoom = clampFloat(zoom * (1.0f + d / 100.0f), minZoom, maxZoom);
            updateStatusLine();
            onPaint();
        }
        // Kept up to date with no button held too, so that a drag starts from where the pointer is
        // and not from the end of the last drag.
        lastX = x;
        lastY = y;
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

void MainWindow::onMouseWheelUp(wxMouseEvent &) {
    try {
        zoom = clampFloat(zoom * 1.1f, minZoom, maxZoom);
        updateStatusLine();
        onPaint();
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

void MainWindow::onMouseWheelDown(wxMouseEvent &) {
    try {
        // 0.90909 is close to 1 / 1.1, so a notch down undoes a notch up, except where the clamp
        // cut one of them short.
        zoom = clampFloat(zoom * 0.90909f, minZoom, maxZoom);
        updateStatusLine();
        onPaint();
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

std::string MainWindow::chooseFile(const wxString &wildcard, const wxString &message) {
    fileDialog->SetWildcard(wildcard);
    fileDialog->SetMessage(message);
    const bool chosen = fileDialog->ShowModal() == wxID_OK;
    // The modal dialog can swallow the release of Ctrl, which would leave the flag stuck. It is
    // cleared on cancel as well, so callers that need its old value copy it before the call.
    isControlKeyPressed = false;
    return chosen ? std::string(fileDialog->GetPath().mb_str()) : std::string();
}

void MainWindow::onMenuFileLoadModel(wxCommandEvent &) {
    try {
        const std::string path =
            chooseFile(wxT("Z3M files (*.z3m)|*.z3m;*.Z3M"), wxT("Selecting Zorvan Model for current view."));
        if (!path.empty()) {
            modelPathList.clear();
            loadModel(path);
        }
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

void MainWindow::onMenuFileLoadParticleXML(wxCommandEvent &) {
    // Taken before the dialog opens, since chooseFile clears the flag. It is put back only around
    // the load, where loadParticlePreview reads it to decide whether the earlier paths of this
    // kind stay listed.
    const bool adding = isControlKeyPressed;
    const std::string path =
        chooseFile(wxT("XML files (*.xml)|*.xml"), adding ? wxT("Adding Talvor particle to current view.")
                                                          : wxT("Selecting Talvor particle for current view."));
    if (!path.empty()) {
        isControlKeyPressed = adding;
        loadParticle(path);
        isControlKeyPressed = false;
    }
}

void MainWindow::onMenuFileLoadProjectileParticleXML(wxCommandEvent &) {
    const bool adding = isControlKeyPressed;
    const std::string path = chooseFile(wxT("XML files (*.xml)|*.xml"),
                                        adding ? wxT("Adding Talvor projectile particle to current view.")
                                               : wxT("Selecting Talvor projectile particle for current view."));
    if (!path.empty()) {
        isControlKeyPressed = adding;
        loadProjectileParticle(path);
        isControlKeyPressed = false;
    }
}

void MainWindow::onMenuFileLoadSplashParticleXML(wxCommandEvent &) {
    const bool adding = isControlKeyPressed;
    const std::string path = chooseFile(wxT("XML files (*.xml)|*.xml"),
                                        adding ? wxT("Adding Talvor splash particle to current view.")
                                               : wxT("Selecting Talvor splash particle for current view."));
    if (!path.empty()) {
        isControlKeyPressed = adding;
        loadSplashParticle(path);
        isControlKeyPressed = false;
    }
}

bool MainWindow::isTransparentChecked() const { return menuFile->IsChecked(miFileToggleScreenshotTransparent); }

void MainWindow::onMenuFileToggleScreenshotTransparent(wxCommandEvent &) {
    if (renderer != nullptr) {
        renderer->setAlphaColor(isTransparentChecked() ? 0.0f : 1.0f);
    }
}

void MainWindow::onMenuFileSaveScreenshot(wxCommandEvent &) {
    if (renderer != nullptr) {
        saveScreenshot();
    }
}

void MainWindow::onMenuFileExit(wxCommandEvent &) { Close(false); }

void MainWindow::onMenuModeNormals(wxCommandEvent &) {
    if (renderer == nullptr) return;
    renderer->toggleNormals();
    // The tick is set from the renderer's state and not flipped on its own, so menu and drawing
    // cannot drift apart.
    menuMode->Check(miModeNormals, renderer->getNormals());
}

void MainWindow::onMenuModeWireframe(wxCommandEvent &) {
    if (renderer == nullptr) return;
    renderer->toggleWireframe();
    menuMode->Check(miModeWireframe, renderer->getWireframe());
}

void MainWindow::onMenuModeGrid(wxCommandEvent &) {
    if (renderer == nullptr) return;
    renderer->toggleGrid();
    menuMode->Check(miModeGrid, renderer->getGrid());
}

void MainWindow::onMenuSpeedSlower(wxCommandEvent &) {
    speed /= 1.5f;
    updateStatusLine();
}

void MainWindow::onMenuSpeedFaster(wxCommandEvent &) {
    try {
        speed = faster(speed);
        updateStatusLine();
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

void MainWindow::onMenuColor(wxCommandEvent &event) {
    playerColor = event.GetId() - miColorRed;
    // Makes the colour items act as one group: the chosen one is ticked and the others are
    // cleared. This needs miColorRed and miColorPink to be the first and last of the colour ids.
    for (int id = miColorRed; id <= miColorPink; ++id) {
        menuCustomColor->Check(id, id == event.GetId());
    }
}

void MainWindow::freeUnitParticleTypes() { deleteParticleTypes(unitParticleSystemTypes, unitParticleSystems); }

void MainWindow::freeProjectileParticleTypes() {
    deleteParticleTypes(projectileParticleSystemTypes, projectileParticleSystems);
}

void MainWindow::freeSplashParticleTypes() { deleteParticleTypes(splashParticleSystemTypes, splashParticleSystems); }

void MainWindow::endRendererContent() {
    if (renderer != nullptr) {
        renderer->end();
    }
    // The renderer released the model and every system with everything else;
    // the types stay until their own kind is loaded again.
    model = nullptr;
    unitParticleSystems.clear();
    projectileParticleSystems.clear();
    splashParticleSystems.clear();
}

// The systems go before the types, because each system was made from a type and the unit systems
// are given its address. Without a renderer, as before the first frame, the first step only clears
// pointers.
void MainWindow::endContent() {
    endRendererContent();
    freeUnitParticleTypes();
    freeProjectileParticleTypes();
    freeSplashParticleTypes();
}

// An empty path means load again what is already listed. loadUnit comes first because it empties
// the scene and fills the path lists that the other four calls read.
void MainWindow::reloadEverything() {
    loadUnit("", "");
    loadModel("");
    loadParticle("");
    loadProjectileParticle("");
    loadSplashParticle("");
}

// Only the path lists are emptied; unitPath stays, so a unit comes back through reloadEverything
// while files opened by hand do not.
void MainWindow::onMenuFileClearAll(wxCommandEvent &) {
    modelPathList.clear();
    particlePathList.clear();
    particleProjectilePathList.clear();
    particleSplashPathList.clear();
    stopTimer();
    endContent();
    reloadEverything();
    // A unit given at start-up is read again: its model's textures need their
    // OpenGL objects as after a restart.
    if (renderer != nullptr) {
        renderer->initModelManager();
        renderer->initTextureManager();
    }
    GetStatusBar()->SetStatusText(wxString::FromUTF8(statusbarText.c_str()));
    isControlKeyPressed = false;
    startTimer();
}

void MainWindow::onMenuRestart(wxCommandEvent &) { onMenuRestart(); }

// Takes the scene down and builds it again from the path lists. Besides the menu command, the
// first frame and the automatic preview resets call it, so it can run in the middle of onPaint.
void MainWindow::onMenuRestart() {
    stopTimer();
    endContent();
    // The unit reader appends the unit's files to the lists each time it runs,
    // so they are emptied first: otherwise every restart would add one more
    // copy of the unit to the scene.
    if (!unitPath.empty()) {
        modelPathList.clear();
        particlePathList.clear();
        particleProjectilePathList.clear();
        particleSplashPathList.clear();
    }
    reloadEverything();
    if (renderer != nullptr) {
        renderer->initModelManager();
        renderer->initTextureManager();
    }
    startTimer();
}

// Never vetoes the event, so the window goes away whatever the caller of Close asked. The order
// runs from what uses to what is used: timer, scene, renderer, canvas, window.
void MainWindow::onClose(wxCloseEvent &) {
    modelPathList.clear();
    particlePathList.clear();
    particleProjectilePathList.clear();
    particleSplashPathList.clear();
    stopTimer();
    if (glCanvas != nullptr) {
        // OpenGL objects can be deleted only while their context is current, and endContent makes
        // the renderer release the scene.
        glCanvas->makeContextCurrent();
    }
    endContent();
    delete timer;
    timer = nullptr;
    if (renderer != nullptr) {
        delete renderer;
        renderer = nullptr;
    }
    if (glCanvas != nullptr) {
        glCanvas->Destroy();
        // The toolkit deletes the frame itself later, so events can still arrive; onPaint returns
        // early on a null canvas and the mode commands on a null renderer.
        glCanvas = nullptr;
    }
    Destroy();
}

}}  // namespace Shared::Z3mViewer
