/*
 * Builds the viewer window, tears it down, and lets the user pick the background colour. The
 * constructor sets up the canvas, menus, status bar and file dialog, and only records which files
 * to show. A later call to init() creates the timer, whose ticks the event table routes to onTimer
 * along with the close request and the menu commands. The renderer pointer is still null when
 * construction ends, so the code here that uses it tests it first.
 */
#include "main_window.h"

#include <cstdio>
#include <exception>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/stdpaths.h>

#include "error_report.h"
#include "file_type_association.h"
#include "gl_canvas.h"
#include "global/config.h"
#include "platform/common/file_utils.h"
#include "renderer.h"
#include "startup_settings.h"
#include "util/properties.h"

namespace Shared { namespace Z3mViewer {

// The timer is created without an identifier of its own, hence wxID_ANY. The colour items share
// one handler through a range, which relies on their identifiers being consecutive.
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
    EVT_TIMER(wxID_ANY, MainWindow::onTimer)
    EVT_CLOSE(MainWindow::onClose)
    EVT_MENU(miFileLoad, MainWindow::onMenuFileLoadModel)
    EVT_MENU(miFileLoadParticleXML, MainWindow::onMenuFileLoadParticleXML)
    EVT_MENU(miFileLoadProjectileParticleXML, MainWindow::onMenuFileLoadProjectileParticleXML)
    EVT_MENU(miFileLoadSplashParticleXML, MainWindow::onMenuFileLoadSplashParticleXML)
    EVT_MENU(miFileClearAll, MainWindow::onMenuFileClearAll)
    EVT_MENU(miFileToggleScreenshotTransparent, MainWindow::onMenuFileToggleScreenshotTransparent)
    EVT_MENU(miFileSaveScreenshot, MainWindow::onMenuFileSaveScreenshot)
    EVT_MENU(wxID_EXIT, MainWindow::onMenuFileExit)
    EVT_MENU(miModeWireframe, MainWindow::onMenuModeWireframe)
    EVT_MENU(miModeNormals, MainWindow::onMenuModeNormals)
    EVT_MENU(miModeGrid, MainWindow::onMenuModeGrid)
    EVT_MENU(miSpeedFaster, MainWindow::onMenuSpeedFaster)
    EVT_MENU(miSpeedSlower, MainWindow::onMenuSpeedSlower)
    EVT_MENU(miRestart, MainWindow::onMenuRestart)
    EVT_MENU_RANGE(miColorRed, miColorPink, MainWindow::onMenuColor)
    EVT_MENU(miChangeBackgroundColor, MainWindow::onMenuBackgroundColor)
wxEND_EVENT_TABLE()

namespace {

// The folder the program runs from, as the configuration's application path.
std::string programFolder(const std::string &appPath) {
    // The toolkit's answer is preferred because the path the program was started with may lack a
    // folder; that path serves only when no folder can be taken from the answer.
    const wxString executable = wxStandardPaths::Get().GetExecutablePath();
    std::string folder = Shared::PlatformCommon::extractDirectoryPath(std::string(executable.utf8_str()));
    return folder.empty() ? Shared::PlatformCommon::extractDirectoryPath(appPath) : folder;
}

}  // namespace

// The start animation value and particle loop count are each stored twice: anim and
// particleLoopStart are the working values, while the reset members keep the given ones.
MainWindow::MainWindow(const UnitRecord &unit, const std::string &modelPath, const std::string &particlePath,
                       const std::string &projectileParticlePath, const std::string &splashParticlePath,
                       float animationValue, int particleLoopValue, float startZoom, float startRotX,
                       float startRotY, const std::string &startAppPath)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(viewerTitle().c_str()),
              wxPoint(startupSettings().windowX, startupSettings().windowY),
              wxSize(startupSettings().windowWidth, startupSettings().windowHeight), wxDEFAULT_FRAME_STYLE,
              wxT("frame")),
      resetAnim(animationValue),
      resetParticleLoopStart(particleLoopValue),
      anim(animationValue),
      particleLoopStart(particleLoopValue),
      rotX(startRotX),
      rotY(startRotY),
      zoom(startZoom),
      appPath(startAppPath) {
    // The settings are found through RAVAVEZORI, else in the working folder:
    // they are read before the program's folder becomes the application path.
    Zorvan::Game::Config &config = Zorvan::Game::Config::getInstance();
    Shared::Util::Properties::setApplicationPath(programFolder(appPath));

    isControlKeyPressed = false;
    // The canvas is made first and takes the frame's client size of that moment; the menu bar and
    // status bar added further down change that area, and Layout() then fits the canvas to it.
    createGlCanvas();

    unitPath = unit.unitPath;
    unitSkillNames = unit.unitSkillNames;
    if (!modelPath.empty()) {
        modelPathList.push_back(modelPath);
        std::printf("Startup Adding model [%s] list size %zu\n", modelPath.c_str(), modelPathList.size());
    }
    // An empty path means that none was given, so it must not enter a list as a file to load.
    if (!particlePath.empty()) particlePathList.push_back(particlePath);
    if (!projectileParticlePath.empty()) particleProjectilePathList.push_back(projectileParticlePath);
    if (!splashParticlePath.empty()) particleSplashPathList.push_back(splashParticlePath);

    buildMenus();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, wxT("status_line"));
    Layout();
    wxInitAllImageHandlers();

    fileDialog = new wxFileDialog(this, wxT("Select a file"), wxEmptyString, wxEmptyString, wxT("*.*"),
                                  wxFD_OPEN, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (!modelPathList.empty()) {
        fileDialog->SetPath(wxString::FromUTF8(modelPathList.front().c_str()));
    }
    std::string userData = config.getString("UserData_Root", "");
    // The separator is added only to a root that lacks one: "/data" becomes "/data/" and the
    // dialog gets "/data/techs/". An empty root stays empty, which leaves the relative "techs/"
    // rather than "/techs/" at the top of the disk.
    if (!userData.empty() && userData.back() != '/' && userData.back() != '\\') {
        userData += "/";
    }
    fileDialog->SetDirectory(wxString::FromUTF8((userData + "techs/").c_str()));

    // Key presses arrive through the canvas, which forwards them to onKeyDown, so it needs the
    // focus from the start.
    glCanvas->SetFocus();
    writeFileTypeAssociation(appPath);
}

// The order matters. Deleting the timer stops it, so no tick can reach a half-destroyed window.
// The renderer ends its content before the particle types are freed, and the canvas, which owns
// the OpenGL context, goes last. The menus are not deleted here, since the frame owns its menu bar
// and the bar owns its menus.
MainWindow::~MainWindow() {
    delete timer;
    timer = nullptr;
    // Deleting the dialog also takes it off the frame's list of children, so the base class does
    // not destroy it again.
    delete fileDialog;
    fileDialog = nullptr;
    if (renderer != nullptr) {
        renderer->end();
        freeUnitParticleTypes();
        freeProjectileParticleTypes();
        freeSplashParticleTypes();
        delete renderer;
        renderer = nullptr;
    }
    if (glCanvas != nullptr) {
        // Toolkit windows are given up through Destroy() rather than delete; the canvas destructor
        // then deletes the context.
        glCanvas->Destroy();
        glCanvas = nullptr;
    }
}

// Call this once only: a second call would replace the timer pointer without deleting the first
// timer.
void MainWindow::init() {
    timer = new wxTimer(this);
    startTimer();
}

void MainWindow::createGlCanvas() {
    if (glCanvas != nullptr) {
        return;
    }
    // WX_GL_MIN_ALPHA takes the number after it as its value, here at least 8 alpha bits; the
    // final 0 ends the list.
    int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_MIN_ALPHA, 8, 0};
    glCanvas = new GlCanvas(this, attributes);
}

// In each label the text after the tab is the item's shortcut. The menus must be filled before the
// constructor ends, as handlers may then query their check marks.
void MainWindow::buildMenus() {
    menu = new wxMenuBar();
    menuFile = new wxMenu();
    menuFile->Append(miFileLoad, wxT("&Load Z3m model\tCtrl+L"), wxT("Load 3D model"));
    menuFile->Append(miFileLoadParticleXML, wxT("Load &Particle XML\tCtrl+P"),
                     wxT("Press ctrl before menu for keeping current particles"));
    menuFile->Append(miFileLoadProjectileParticleXML, wxT("Load Pro&jectile Particle XML\tCtrl+J"),
                     wxT("Press ctrl before menu for keeping current projectile particles"));
    menuFile->Append(miFileLoadSplashParticleXML, wxT("Load &Splash Particle XML\tCtrl+S"),
                     wxT("Press ctrl before menu for keeping current splash particles"));
    menuFile->Append(miFileClearAll, wxT("&Clear All\tCtrl+C"));
    menuFile->AppendCheckItem(miFileToggleScreenshotTransparent, wxT("&Transparent Screenshots\tCtrl+T"));
    menuFile->Append(miFileSaveScreenshot, wxT("Sa&ve a Screenshot\tCtrl+V"));
    menuFile->AppendSeparator();
    menuFile->Append(wxID_EXIT);
    menu->Append(menuFile, wxT("&File"));

    menuMode = new wxMenu();
    menuMode->AppendCheckItem(miModeNormals, wxT("&Normals"));
    menuMode->AppendCheckItem(miModeWireframe, wxT("&Wireframe"));
    menuMode->AppendCheckItem(miModeGrid, wxT("&Grid"));
    menu->Append(menuMode, wxT("&Mode"));

    menuSpeed = new wxMenu();
    menuSpeed->Append(miSpeedSlower, wxT("&Slower\t-"));
    menuSpeed->Append(miSpeedFaster, wxT("&Faster\t+"));
    menuSpeed->AppendSeparator();
    menuSpeed->Append(miRestart, wxT("&Restart particles\tR"),
                      wxT("Restart particle animations, this also reloads model and particle files if they are "
                          "changed"));
    menu->Append(menuSpeed, wxT("&Speed"));

    menuCustomColor = new wxMenu();
    menuCustomColor->Append(miChangeBackgroundColor, wxT("Change Background Color"));
    const wxChar *colorItems[] = {wxT("&Red\t0"),   wxT("&Blue\t1"), wxT("&Green\t2"),  wxT("&Yellow\t3"),
                                  wxT("&White\t4"), wxT("&Cyan\t5"), wxT("&Orange\t6"), wxT("&Pink\t7")};
    // The identifiers run on from miColorRed, so i = 7 gives miColorPink, the end of the range in
    // the event table. Adding a colour means changing the array, this bound and the enum together.
    for (int i = 0; i < 8; ++i) {
        menuCustomColor->AppendCheckItem(miColorRed + i, colorItems[i]);
    }
    menu->Append(menuCustomColor, wxT("&Custom Color"));

    // These marks match the initial state: playerColor starts at 0, the red item. Checking an item
    // from code sends no menu event, so no handler runs here.
    menuMode->Check(miModeGrid, true);
    menuCustomColor->Check(miColorRed, true);
    SetMenuBar(menu);
}

void MainWindow::onMenuBackgroundColor(wxCommandEvent &) {
    try {
        wxColourData data;
        data.SetChooseFull(true);
        // Fills the dialog's 16 custom slots with greys from 0 to 240 in steps of 16.
        for (int i = 0; i < 16; ++i) {
            data.SetCustomColour(i, wxColour(16 * i, 16 * i, 16 * i, 255));
        }
        wxColourDialog dialog(this, &data);
        // Cancelling leaves the background as it was, and without a renderer the choice is
        // dropped.
        if (dialog.ShowModal() == wxID_OK && renderer != nullptr) {
            const wxColour chosen = dialog.GetColourData().GetColour();
            // Channels of 0 to 255 are scaled to the range 0 to 1, so 51 becomes 0.2.
            renderer->setBackgroundColor(chosen.Red() / 255.0f, chosen.Green() / 255.0f, chosen.Blue() / 255.0f);
        }
    } catch (const std::exception &error) {
        // The exception is reported here so that it does not escape into the toolkit's event loop.
        reportError("Error", error.what());
    }
}

}}  // namespace Shared::Z3mViewer
