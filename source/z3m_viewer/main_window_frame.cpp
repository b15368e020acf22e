// The frame sequence: the timer's tick, one frame, the first frame's set-up,
// the automatic resets of the preview, and screenshots.
#include <GL/glew.h>
#include <cstdio>
#include <exception>
#include <wx/menu.h>

#include "error_report.h"
#include "gl_canvas.h"
#include "graphics/particle_system.h"
#include "global/config.h"
#include "main_window.h"
#include "platform/common/file_utils.h"
#include "renderer.h"
#include "screenshot_file.h"
#include "startup_settings.h"
#include "util/conversion.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

using Shared::Graphics::ParticleSystem;
using Shared::Util::SystemFlags;

namespace Shared { namespace Z3mViewer {

namespace {

const int maxNumberedScreenshots = 5000;
const float particleStepAnimGap = 0.05f;

// Writes the frame to a name claimed just before; a failed write leaves no
// empty file behind.
void writeClaimedScreen(const Renderer &renderer, const std::string &path, FileClaim claim) {
    // Only a file that the claim made is removed; under any other claim value it is left alone.
    // The exception is passed on, and saveScreenshot reports it.
    try {
        renderer.saveScreen(path);
    } catch (...) {
        if (claim == FileClaim::claimed) {
            std::remove(path.c_str());
        }
        throw;
    }
}

bool beginsWithSaveAs(const std::string &word) {
    // Only a copy of the first seven characters is lowered, so the case of the prefix does not
    // matter while the path after it keeps its own: SaveAs-Shot.png names Shot.png.
    return word.size() >= 7 && Shared::Util::toLowerCase(word.substr(0, 7)) == "saveas-";
}

}  // namespace

void MainWindow::onTimer(wxTimerEvent &) {
    anim = anim + speed;
    // One subtraction is enough while speed is at most 1.0: 0.98 + 0.05 gives 1.03, then 0.03. The
    // flag lets renderFrame step the particles in spite of the wrap, where anim - lastAnim is
    // -0.95.
    if (anim > 1.0f) {
        anim -= 1.0f;
        resetAnimation = true;
    }
    onPaint();
}

void MainWindow::onPaint() {
    // A canvas that is not on screen yet has no drawable to take a context.
    if (glCanvas == nullptr || !glCanvas->IsShownOnScreen()) {
        return;
    }
    StartupSettings &settings = startupSettings();
    const bool firstFrame = !startupSettingsInited;
    if (firstFrame) {
        startupSettingsInited = true;
        setupStartupSettings();
    }
    glCanvas->makeContextCurrent();
    // Holds the animation at the requested point whatever the timer added; a negative value asks
    // for no fixed point.
    if (settings.autoScreenShotAndExit && settings.autoScreenShotAnim >= 0.0f) {
        anim = settings.autoScreenShotAnim;
    }

    int w = 0;
    int h = 0;
    drawingSize(w, h);
    renderFrame(w, h);

    if (firstFrame) {
        Refresh();
        glCanvas->Refresh();
        glCanvas->SetFocus();
    }
    // The flag is cleared first, so a paint that comes in while saving or closing takes no second
    // picture. The picture is taken before SwapBuffers, after which the back buffer's content is
    // undefined.
    if (settings.autoScreenShotAndExit && w > 0 && h > 0) {
        std::printf("Auto exiting app...\n");
        std::fflush(stdout);
        settings.autoScreenShotAndExit = false;
        saveScreenshot();
        Close(false);
        return;
    }
    glCanvas->SwapBuffers();

    // There was no area to draw on yet, so the exit stays pending and the present anim is pinned
    // for the frame that will be saved.
    if (settings.autoScreenShotAndExit && w == 0 && h == 0) {
        settings.autoScreenShotAnim = anim;
        std::printf("Auto exiting desired but waiting for w x h > 0...\n");
        return;
    }
    // Runs before lastAnim is stored: a restart may put anim back to 0, and the next frame must
    // measure from there.
    restartFinishedPreview();
    lastAnim = anim;
}

// Takes the client area, or the whole window less 22 in height when that is empty, and lets the
// canvas's own size override both once it has one. Both results can still be 0, which onPaint
// checks before saving.
void MainWindow::drawingSize(int &w, int &h) const {
    GetClientSize(&w, &h);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("%d x %d\n", w, h);
    }
    if (w == 0 && h == 0) {
        std::printf("#1 %d x %d\n", w, h);
        GetSize(&w, &h);
        if (h > 0) h -= 22;
        std::printf("#2 %d x %d\n", w, h);
    }
    // The canvas fills the client area; once laid out, its own size is what
    // is drawn on and read back.
    int canvasWidth = 0;
    int canvasHeight = 0;
    glCanvas->GetClientSize(&canvasWidth, &canvasHeight);
    if (canvasWidth > 0 && canvasHeight > 0) {
        w = canvasWidth;
        h = canvasHeight;
    }
}

// The reset and the transform come before anything is drawn, since grid, model and particles share
// that view. model is null while no model is loaded and is passed on all the same.
void MainWindow::renderFrame(int w, int h) {
    renderer->reset(w, h, playerColor);
    renderer->transform(rotX, rotY, zoom);
    renderer->renderGrid();
    updateStatusLine();
    renderer->renderModel(model, anim);

    // A pre-roll asked for runs its steps in one frame, once.
    const int steps = particleLoopStart;
    particleLoopStart = 1;
    if (resetAnimation || anim - lastAnim >= particleStepAnimGap) {
        for (int i = 0; i < steps; ++i) {
            renderer->updateParticleManager();
        }
    }
    renderer->renderParticleManager();
}

void MainWindow::restartFinishedPreview() {
    const bool previewListed = !particleProjectilePathList.empty() || !particleSplashPathList.empty();
    if (!previewListed) {
        return;
    }
    if (!modelPathList.empty()) {
        // With a model the preview starts again at the chosen point of its
        // animation's turn.
        if (resetAnimation && resetAnim > 0.0f && anim >= resetAnim) {
            std::printf("RESETTING EVERYTHING [%f][%f]...\n", anim, resetAnim);
            std::fflush(stdout);
            resetAnimation = false;
            particleLoopStart = resetParticleLoopStart;
            onMenuRestart();
        }
        return;
    }
    // Without one it starts again once its projectiles and splashes are gone.
    if (!renderer->hasActiveParticleSystem(ParticleSystem::pstSplash) &&
        !renderer->hasActiveParticleSystem(ParticleSystem::pstProjectile)) {
        std::printf("RESETTING PARTICLES...\n");
        std::fflush(stdout);
        resetAnimation = false;
        anim = 0.0f;
        particleLoopStart = resetParticleLoopStart;
        onMenuRestart();
    }
}

// Each step needs the one before: glewInit needs a current context, the renderer's OpenGL calls
// need the functions it loads, and onMenuRestart needs the renderer, because the loaders return
// early while it is null.
void MainWindow::setupStartupSettings() {
    createGlCanvas();
    glCanvas->makeContextCurrent();
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        const char *text = reinterpret_cast<const char *>(glewGetErrorString(glewResult));
        std::fprintf(stderr, "Error [main]: glewInit failed: %s\n", text);
        throw std::runtime_error(text);
    }
    renderer = &Renderer::getInstance();

    for (const std::string &word : startupSettings().autoScreenShotParams) {
        const bool known = word == "transparent" || word == "enable_grid" || word == "enable_wireframe" ||
                           word == "enable_normals" || word == "disable_grid" || word == "disable_wireframe" ||
                           word == "disable_normals";
        if (!known) {
            continue;
        }
        std::printf("Screenshot option [%s]\n", word.c_str());
        if (word == "transparent") {
            // Ticking an item from code sends no menu event, so the renderer has to be told as
            // well.
            menuFile->Check(miFileToggleScreenshotTransparent, true);
            renderer->setAlphaColor(0.0f);
        } else {
            const bool enable = word.rfind("enable_", 0) == 0;
            // The prefixes are 7 and 8 characters long, so disable_grid leaves grid.
            const std::string what = word.substr(enable ? 7 : 8);
            const int item = what == "grid" ? miModeGrid : what == "wireframe" ? miModeWireframe : miModeNormals;
            menuMode->Check(item, enable);
            const bool current = what == "grid"        ? renderer->getGrid()
                                 : what == "wireframe" ? renderer->getWireframe()
                                                       : renderer->getNormals();
            // The renderer is switched by toggles, so it is flipped only when its state differs;
            // an unconditional toggle would turn off a grid that was already on.
            if (current != enable) {
                if (what == "grid") renderer->toggleGrid();
                else if (what == "wireframe") renderer->toggleWireframe();
                else renderer->toggleNormals();
            }
        }
    }
    renderer->init();
    onMenuRestart();
}

void MainWindow::saveScreenshot() {
    try {
        StartupSettings &settings = startupSettings();
        // The first saveas- word decides alone: if its file exists, nothing is written and no
        // numbered name is tried instead.
        for (const std::string &word : settings.autoScreenShotParams) {
            if (!beginsWithSaveAs(word)) {
                continue;
            }
            std::printf("Screenshot option [%s]\n", word.c_str());
            const std::string path = word.substr(7);
            // An existing file is never replaced.
            const FileClaim claim = claimNewFile(path);
            if (claim != FileClaim::taken) {
                writeClaimedScreen(*renderer, path, claim);
            }
            return;
        }

        std::string userData = Zorvan::Game::Config::getInstance().getString("UserData_Root", "");
        if (!userData.empty()) {
            Shared::PlatformCommon::ensureTrailingSlash(userData);
        }
        const std::string folder = userData + "screens/";
        std::printf("screenShotsPath [%s]\n", folder.c_str());
        if (!Shared::PlatformCommon::isdir(folder)) {
            Shared::PlatformCommon::createDirectoryPaths(folder);
        }
        if (!Shared::PlatformCommon::isdir(folder)) {
            return;
        }
        for (int i = 0; i < maxNumberedScreenshots; ++i) {
            const std::string path =
                folder + "screen" + Shared::Util::formatInt64(i) + "." + settings.screenshotFormat;
            // The first free number wins: with screen0 and screen1 present the picture becomes
            // screen2. A failed write throws and ends the search rather than trying the next
            // number.
            const FileClaim claim = claimNewFile(path);
            if (claim == FileClaim::taken) {
                continue;
            }
            writeClaimedScreen(*renderer, path, claim);
            return;
        }
    } catch (const std::exception &error) {
        reportError("Error", error.what());
    }
}

}}  // namespace Shared::Z3mViewer
