#pragma once

#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/timer.h>

#include "command_line.h"
#include "graphics/vec.h"

class wxFileDialog;
class wxMenu;
class wxMenuBar;

namespace Shared { namespace Graphics {
class Model;
class ProjectileParticleSystem;
class SplashParticleSystem;
class UnitParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {
class ParticleSystemTypeProjectile;
class ParticleSystemTypeSplash;
class UnitParticleSystemType;
}}  // namespace Zorvan::Game

namespace Shared { namespace Z3mViewer {

class GlCanvas;
class Renderer;

// The viewer's one window: the OpenGL canvas, the menus, the status line and
// the open-file dialog, with the view state (rotation, zoom, animation time
// and speed, team colour), the lists of files to show, and the particle types
// made from them, which the window owns. A 100 ms timer draws the frames.
class MainWindow : public wxFrame {
public:
    MainWindow(const UnitRecord &unit, const std::string &modelPath, const std::string &particlePath,
               const std::string &projectileParticlePath, const std::string &splashParticlePath,
               float animationValue, int particleLoopValue, float zoom, float rotX, float rotY,
               const std::string &appPath);
    ~MainWindow() override;
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    // Starts the frame timer; called once the window is shown.
    void init();
    void createGlCanvas();

    // ---- Frames ----
    void onTimer(wxTimerEvent &event);
    void onPaint();
    // The size drawn on: the canvas once laid out, else the window's.
    void drawingSize(int &w, int &h) const;
    void renderFrame(int w, int h);
    // Starts a particle preview again when its run is over.
    void restartFinishedPreview();
    void setupStartupSettings();
    void saveScreenshot();

    // ---- Input ----
    void onKeyDown(wxKeyEvent &event);
    void onMouseMove(wxMouseEvent &event);
    void onMouseWheelUp(wxMouseEvent &event);
    void onMouseWheelDown(wxMouseEvent &event);
    void onClose(wxCloseEvent &event);

    // ---- Menu commands ----
    void onMenuFileLoadModel(wxCommandEvent &event);
    void onMenuFileLoadParticleXML(wxCommandEvent &event);
    void onMenuFileLoadProjectileParticleXML(wxCommandEvent &event);
    void onMenuFileLoadSplashParticleXML(wxCommandEvent &event);
    void onMenuFileClearAll(wxCommandEvent &event);
    void onMenuFileToggleScreenshotTransparent(wxCommandEvent &event);
    void onMenuFileSaveScreenshot(wxCommandEvent &event);
    void onMenuFileExit(wxCommandEvent &event);
    void onMenuModeNormals(wxCommandEvent &event);
    void onMenuModeWireframe(wxCommandEvent &event);
    void onMenuModeGrid(wxCommandEvent &event);
    void onMenuSpeedSlower(wxCommandEvent &event);
    void onMenuSpeedFaster(wxCommandEvent &event);
    void onMenuRestart(wxCommandEvent &event);
    void onMenuRestart();
    void onMenuBackgroundColor(wxCommandEvent &event);
    void onMenuColor(wxCommandEvent &event);

    // ---- Content ----
    void loadUnit(const std::string &path, const std::string &skillName);
    void loadModel(const std::string &path);
    void loadParticle(const std::string &path);
    void loadProjectileParticle(const std::string &path);
    void loadSplashParticle(const std::string &path);
    std::string getModelInfo() const;

private:
    // The menu identifiers; the stock exit item uses the toolkit's own.
    enum MenuId {
        miFileLoad = 0,
        miFileLoadParticleXML,
        miFileLoadProjectileParticleXML,
        miFileLoadSplashParticleXML,
        miFileClearAll,
        miFileToggleScreenshotTransparent,
        miFileSaveScreenshot,
        miModeWireframe,
        miModeNormals,
        miModeGrid,
        miSpeedSlower,
        miSpeedFaster,
        miRestart,
        miChangeBackgroundColor,
        miColorRed,
        miColorPink = miColorRed + 7
    };

    void buildMenus();
    // The menu command of a key pressed without modifiers, or -1.
    static int plainKeyShortcut(const wxKeyEvent &event);
    void updateStatusLine();
    void stopTimer();
    void startTimer();
    // Ends every particle system and model, then frees the particle types
    // whose systems are gone with them and forgets the system lists.
    void endContent();
    // Ends every particle system and model; the particle types stay.
    void endRendererContent();
    void freeUnitParticleTypes();
    void freeProjectileParticleTypes();
    void freeSplashParticleTypes();
    void reloadEverything();
    // The path of the file chosen in the open dialog, or an empty text.
    std::string chooseFile(const wxString &wildcard, const wxString &message);
    // The size and height values of the unit XML beside a particle file.
    void readUnitParameters(const std::string &dir, bool withHeight, int &size, int &height) const;
    bool isTransparentChecked() const;
    // One kind of particle preview: its files, the types read from them and
    // their live systems, and how the kind reads and reports its files.
    template <typename Type, typename System>
    struct ParticlePreview {
        std::vector<std::string> &pathList;
        std::vector<Type *> &types;
        std::vector<System *> &systems;
        const char *caption;
        bool readsHeight;
        // The file is parsed on its own first, so that broken XML is
        // reported by the XML reader alone.
        bool checksXmlFirst;
    };
    // Reads every file of the preview's list again (after adding path, which
    // replaces the list unless Ctrl is held) and hands each type's systems,
    // made by makeSystem (type, unit size, unit height), to the renderer.
    template <typename Type, typename System, typename MakeSystem>
    void loadParticlePreview(const std::string &path, const ParticlePreview<Type, System> &preview,
                             MakeSystem makeSystem);
    template <typename Type, typename System>
    static void deleteParticleTypes(std::vector<Type *> &types, std::vector<System *> &systems) {
        for (Type *type : types) delete type;
        types.clear();
        systems.clear();
    }
    Shared::Graphics::Vec3f selectedTeamColor() const;
    // Loads a particle type from the file name in dir; the textures and
    // models a failed load made are ended again.
    template <typename Type>
    void loadParticleType(Type &type, const std::string &dir, const std::string &name);

    GlCanvas *glCanvas = nullptr;
    Renderer *renderer = nullptr;
    wxTimer *timer = nullptr;
    wxMenuBar *menu = nullptr;
    wxMenu *menuFile = nullptr;
    wxMenu *menuMode = nullptr;
    wxMenu *menuSpeed = nullptr;
    wxMenu *menuCustomColor = nullptr;
    wxFileDialog *fileDialog = nullptr;
    Shared::Graphics::Model *model = nullptr;

    std::string unitPath;
    std::vector<std::string> unitSkillNames;
    std::vector<std::string> modelPathList;
    std::vector<std::string> particlePathList;
    std::vector<std::string> particleProjectilePathList;
    std::vector<std::string> particleSplashPathList;

    bool resetAnimation = false;
    float resetAnim;
    int resetParticleLoopStart;
    float speed = 0.025f;
    float anim;
    float lastAnim = 0.0f;
    int particleLoopStart;
    float rotX;
    float rotY;
    float zoom;
    float backBrightness = 0.3f;
    float gridBrightness = 1.0f;
    float lightBrightness = 0.3f;
    int lastX = 0;
    int lastY = 0;
    int playerColor = 0;

    std::vector<Zorvan::Game::UnitParticleSystemType *> unitParticleSystemTypes;
    std::vector<Shared::Graphics::UnitParticleSystem *> unitParticleSystems;
    std::vector<Zorvan::Game::ParticleSystemTypeProjectile *> projectileParticleSystemTypes;
    std::vector<Shared::Graphics::ProjectileParticleSystem *> projectileParticleSystems;
    std::vector<Zorvan::Game::ParticleSystemTypeSplash *> splashParticleSystemTypes;
    std::vector<Shared::Graphics::SplashParticleSystem *> splashParticleSystems;

    std::string statusbarText;
    bool isControlKeyPressed = false;
    std::string appPath;
    bool startupSettingsInited = false;

    wxDECLARE_EVENT_TABLE();
};

}}  // namespace Shared::Z3mViewer
