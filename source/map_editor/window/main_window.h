#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/toolbar.h>

#include "platform/common/chrono.h"
#include "program/change_kind.h"
#include "window/file_chooser.h"

class wxBoxSizer;
class wxFileDialog;
class wxMenu;
class wxMenuBar;
class wxPanel;

namespace MapEditor {

class GlCanvas;
class Program;

// The fixed part of the window title: "Talvor Map Editor " + version.
extern const std::string winHeader;

// The editor's frame: menus, two tool bars, the status bar and the canvas;
// it owns the Program and turns commands, strokes and keys into its calls.
class MainWindow : public wxFrame {
public:
    explicit MainWindow(const std::string &appPath);
    ~MainWindow() override;

    // The second construction step: menus, bars, settings, canvas and the
    // program, opening the file when it names a readable map.
    void initWindow(const std::string &fileName);

    // Called by the canvas.
    void onKeyDown(wxKeyEvent &event);
    void onKeyUp(wxKeyEvent &event);
    void onMouseDown(int x, int y);
    void onMouseMove(wxMouseEvent &event, int x, int y);
    void onMouseWheel(int rotation);
    void repaint();
    void drawMap();

private:
    void createMenus();
    void createToolBars();
    void createCanvas();
    void setupProgram();
    void applyBrush(int x, int y);
    // A digit chooses a value of the brush's group, a letter or the space bar
    // a brush; false for any other key.
    bool chooseBrushByKey(int key);
    void uncheckBrushMenus();
    void setModified(bool value);
    void ensureMapExtension();
    void sizeStatusFields();
    int statusTextWidth(const std::string &text) const;
    void setStatus(int field, const std::string &text);
    void showError(const std::string &message);
    // Pushes an undo point, telling the user when it could not be kept.
    void pushUndoPoint(ChangeKind kind);
    // Opens a map; on failure shows why and keeps the map, the file and the
    // history as they were. True when the map was read.
    bool openMap(const std::string &path);
    // Saves to currentFile; on failure shows why and keeps the changed mark.
    bool saveCurrentFile();
    bool saveAs();
    std::string userMapsFolder() const;
    // Runs a command that may fail; failures go to the "Exception" box.
    template <typename F>
    bool guarded(F command);
    // The shape of a whole-map command: undo point, operation, modified.
    template <typename F>
    void wholeMapCommand(F operation);

    void onClose(wxCloseEvent &event);
    void onPaint(wxPaintEvent &event);
    void onMenuFileLoad(wxCommandEvent &event);
    void onMenuFileSave(wxCommandEvent &event);
    void onMenuFileSaveAs(wxCommandEvent &event);
    void onMenuFileNew(wxCommandEvent &event);
    void onMenuFileExit(wxCommandEvent &event);
    void onMenuEditUndo(wxCommandEvent &event);
    void onMenuEditRedo(wxCommandEvent &event);
    void onMenuEditResetPlayers(wxCommandEvent &event);
    void onMenuEditResize(wxCommandEvent &event);
    void onMenuEditWholeMap(wxCommandEvent &event);
    void onMenuEditRandomizeHeights(wxCommandEvent &event);
    void onMenuEditImportHeightmap(wxCommandEvent &event);
    void onMenuEditExportHeightmap(wxCommandEvent &event);
    void onMenuEditRandomizePlayers(wxCommandEvent &event);
    void onMenuEditSwitchSurfaces(wxCommandEvent &event);
    void onMenuEditInfo(wxCommandEvent &event);
    void onMenuEditAdvanced(wxCommandEvent &event);
    void onMenuViewResetZoomAndPos(wxCommandEvent &event);
    void onMenuViewGrid(wxCommandEvent &event);
    void onMenuViewHeightMap(wxCommandEvent &event);
    void onMenuViewHideWater(wxCommandEvent &event);
    void onMenuViewAbout(wxCommandEvent &event);
    void onMenuViewHelp(wxCommandEvent &event);
    void onMenuBrushHeight(wxCommandEvent &event);
    void onMenuBrushGradient(wxCommandEvent &event);
    void onMenuBrushSurface(wxCommandEvent &event);
    void onMenuBrushObject(wxCommandEvent &event);
    void onMenuBrushResource(wxCommandEvent &event);
    void onMenuBrushStartLocation(wxCommandEvent &event);
    void onMenuRadius(wxCommandEvent &event);
    void onToolPlayer(wxCommandEvent &event);
    // Selects a brush as its menu item does.
    void selectBrush(int id, ChangeKind brush, int group, const char *statusText, const std::string &valueText);
    void runCommand(void (MainWindow::*handler)(wxCommandEvent &), int id);

    static const int statusFieldCount = 9;
    // The empty first field, the file's share of the rest, then pixels.
    int statusWidths[statusFieldCount] = {10, -1, 0, 0, 0, 0, 0, 0, 0};
    GlCanvas *glCanvas = nullptr;
    std::unique_ptr<Program> program;
    int lastX = 0;
    int lastY = 0;
    wxPanel *panel = nullptr;
    wxMenuBar *menuBar = nullptr;
    wxMenu *menuFile = nullptr;
    wxMenu *menuEdit = nullptr;
    wxMenu *menuEditMirror = nullptr;
    wxMenu *menuView = nullptr;
    wxMenu *menuBrushHeight = nullptr;
    wxMenu *menuBrushGradient = nullptr;
    wxMenu *menuBrushSurface = nullptr;
    wxMenu *menuBrushObject = nullptr;
    wxMenu *menuBrushResource = nullptr;
    wxMenu *menuBrushStartLocation = nullptr;
    wxMenu *menuRadius = nullptr;
    wxFileDialog *fileDialog = nullptr;
    FileChooser fileChooser;
    std::string currentFile;  // UTF-8
    // The map last named at start-up, opened or saved (UTF-8), where Open and
    // Save As start. Kept here: the toolkit's dialog forgets its own path
    // once its folder and name are set while it is hidden.
    std::string dialogFile;
    wxString defaultDirectory;
    int brushGroup = 0;
    int height = 0;
    int surface = 1;
    int radius = 1;
    int object = 0;
    int resource = 0;
    int startLocation = 1;
    int resourceUnderMouse = 0;
    int objectUnderMouse = 0;
    int cellUnderMouse[2] = {0, 0};
    bool fillMode = false;
    bool randomWithReset = true;
    int randomMinimumHeight = -300;
    int randomMaximumHeight = 400;
    int randomChanceDivider = 30;
    int randomRecursions = 3;
    ChangeKind currentBrush = ctHeight;
    std::string fileName;
    bool modified = false;
    Shared::PlatformCommon::Chrono repaintChrono;
    wxBoxSizer *boxSizer = nullptr;
    bool startupDone = false;
    std::string appPath;

    wxDECLARE_EVENT_TABLE();
};

// The tool bars of the window; motion over them redraws the map at once.
class MainToolBar : public wxToolBar {
public:
    MainToolBar(wxWindow *parent, wxWindowID id);

private:
    void onMouseMove(wxMouseEvent &event);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace MapEditor
