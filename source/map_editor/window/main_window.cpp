/*
 * Builds the editor's window and turns menu, key and mouse input into calls on Program, which
 * holds the map. The constructor makes the frame and its panel; initWindow, called once the window
 * is shown, adds menus, status bar, tool bars and canvas, and creates the Program last, because
 * that needs a current OpenGL context. Until the Program exists, the mouse and key handlers return
 * at once. applyBrush paints from the brush fields, and drawMap shows the result. currentFile,
 * fileName and the modified mark have to change together when a map is opened or saved.
 */
#include "window/main_window.h"

#include <cstdio>
#include <exception>
#include <new>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "facilities/game_util.h"
#include "global/config.h"
#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "program/brush_names.h"
#include "program/map_file_names.h"
#include "program/program.h"
#include "util/error_reason.h"
#include "util/string_utils.h"
#include "window/gl_canvas.h"
#include "window/menu_ids.h"
#include "window/msg_dialog.h"
#include "window/tool_images.h"

using Shared::PlatformCommon::extractDirectoryPath;
using Shared::PlatformCommon::extractFileNameFromPath;
using Shared::PlatformCommon::isFileReadable;
using Shared::Util::stripExtension;

namespace MapEditor {

// Set during static initialisation, before main, so getGameVersion has to work that early.
const std::string winHeader = "Talvor Map Editor " + Zorvan::Game::getGameVersion();

namespace {

// repaint draws at most once in this time, about 33 frames a second.
const int minRepaintMillis = 30;
const char *const newMapName = "New (unsaved) Map";
// Labels and patterns alternate between the bars; the first pair is the one preselected.
const char *const openFilter = "Zorvan&Kesta Map (*.xqm *.qvm)|*.xqm;*.qvm|Zorvan Map (*.xqm)|*.xqm|Kesta Map (*.qvm)|*.qvm";
const char *const saveFilter = "Talvor Map (*.qvm)|*.qvm|Zorvan Map (*.xqm)|*.xqm";
const char *const undoMemoryText =
    "There is not enough memory to keep an undo point: this change cannot be undone.";

std::string displayName(const std::string &path) { return stripExtension(extractFileNameFromPath(path)); }

Zorvan::Game::Config &settings() {
    // The editor runs without settings files too: both are optional.
    return Zorvan::Game::Config::getInstance(
        Zorvan::Game::Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
        Zorvan::Game::Config::FileNamePair("zorvan.ini", "zorvanuser.ini"),
        Zorvan::Game::Config::FlagPair(false, false));
}

// An empty folder stays empty: with maps/ appended it gives a path relative to the working
// directory, while an added slash would point at the root of the file system.
std::string withSlash(std::string folder) {
    if (!folder.empty()) {
        Shared::PlatformCommon::ensureTrailingSlash(folder);
    }
    return folder;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
    EVT_CLOSE(MainWindow::onClose)
    EVT_PAINT(MainWindow::onPaint)
    EVT_MENU(wxID_OPEN, MainWindow::onMenuFileLoad)
    EVT_MENU(wxID_SAVE, MainWindow::onMenuFileSave)
    EVT_MENU(wxID_SAVEAS, MainWindow::onMenuFileSaveAs)
    EVT_MENU(wxID_NEW, MainWindow::onMenuFileNew)
    EVT_MENU(wxID_EXIT, MainWindow::onMenuFileExit)
    EVT_MENU(idUndo, MainWindow::onMenuEditUndo)
    EVT_MENU(idRedo, MainWindow::onMenuEditRedo)
    EVT_MENU(idResetPlayers, MainWindow::onMenuEditResetPlayers)
    EVT_MENU(idResize, MainWindow::onMenuEditResize)
    EVT_MENU_RANGE(idFlipDiagonal, idRotateTopLeftCornerToTopRight, MainWindow::onMenuEditWholeMap)
    EVT_MENU(idRandomizeHeights, MainWindow::onMenuEditRandomizeHeights)
    EVT_MENU(idImportHeightmap, MainWindow::onMenuEditImportHeightmap)
    EVT_MENU(idExportHeightmap, MainWindow::onMenuEditExportHeightmap)
    EVT_MENU(idRandomizePlayers, MainWindow::onMenuEditRandomizePlayers)
    EVT_MENU(idSwitchSurfaces, MainWindow::onMenuEditSwitchSurfaces)
    EVT_MENU(idInfo, MainWindow::onMenuEditInfo)
    EVT_MENU(idAdvanced, MainWindow::onMenuEditAdvanced)
    EVT_MENU(idResetZoomAndPos, MainWindow::onMenuViewResetZoomAndPos)
    EVT_MENU(idGrid, MainWindow::onMenuViewGrid)
    EVT_MENU(idHeightMap, MainWindow::onMenuViewHeightMap)
    EVT_MENU(idHideWater, MainWindow::onMenuViewHideWater)
    EVT_MENU(idAbout, MainWindow::onMenuViewAbout)
    EVT_MENU(idHelp, MainWindow::onMenuViewHelp)
    EVT_MENU(idToolPlayer, MainWindow::onToolPlayer)
    EVT_MENU_RANGE(idHeightFirst, idHeightLast, MainWindow::onMenuBrushHeight)
    EVT_MENU_RANGE(idGradientFirst, idGradientLast, MainWindow::onMenuBrushGradient)
    EVT_MENU_RANGE(idSurfaceFirst, idSurfaceLast, MainWindow::onMenuBrushSurface)
    EVT_MENU_RANGE(idObjectFirst, idObjectLast, MainWindow::onMenuBrushObject)
    EVT_MENU_RANGE(idResourceBase, idResourceLast, MainWindow::onMenuBrushResource)
    EVT_MENU_RANGE(idPlayerFirst, idPlayerLast, MainWindow::onMenuBrushStartLocation)
    EVT_MENU_RANGE(idRadiusBase, idRadiusLast, MainWindow::onMenuRadius)
wxEND_EVENT_TABLE()
// clang-format on

MainWindow::MainWindow(const std::string &path)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(winHeader), wxPoint(0, 0), wxSize(1024, 768),
              wxDEFAULT_FRAME_STYLE, "frame"),
      appPath(path) {
    // Done here so that the path is in place before initWindow first reads the settings.
    Shared::Util::Properties::setApplicationPath(Shared::PlatformCommon::getExecutablePath(appPath, false));
    // Tool bars and canvas become children of this panel; MainToolBar::onMouseMove counts on the
    // window being its grandparent.
    panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
}

MainWindow::~MainWindow() {
    delete fileDialog;
    // After a normal close the program is already gone, released by onClose; a second reset does
    // nothing.
    program.reset();
}

// Runs after Show. The status bar must exist before sizeStatusFields, which uses it unchecked, and
// the sizer before createToolBars and createCanvas, which add to it.
void MainWindow::initWindow(const std::string &startFile) {
    createMenus();
    fileName = "New (unsaved) map";
    CreateStatusBar(statusFieldCount, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    sizeStatusFields();
    setStatus(1, "File: " + fileName);
    setStatus(2, ".qvm");
    setStatus(3, "Object: None (Erase)");
    setStatus(4, "Brush: Height");
    setStatus(5, "Type: Overwrite");
    setStatus(6, "Value: 0");
    setStatus(7, "Radius: 1");
    setStatus(8, "Pos (Ingame): 0");

    boxSizer = new wxBoxSizer(wxVERTICAL);
    createToolBars();
    const std::string userData = withSlash(settings().getString("UserData_Root", ""));
    // HeightmapFile finds its writers among the handlers registered here.
    wxInitAllImageHandlers();
    wxIcon icon;
    icon.CopyFromBitmap(ToolImages::programIcon());
    SetIcon(icon);
    // Kept as a member so that the open dialog remembers its folder; onMenuFileLoad sets message
    // and filter before showing it.
    fileDialog = new wxFileDialog(this, "Select a file", "", "", "*.*", wxFD_OPEN, wxDefaultPosition,
                                  wxDefaultSize, "filedlg");
    fileDialog->SetDirectory(wxString::FromUTF8(userData + "maps/"));
    defaultDirectory = fileDialog->GetDirectory();
    repaintChrono.start();
    panel->SetSizer(boxSizer);

    fileName = newMapName;
    // A start file that cannot be read is passed over without a message, and the editor begins
    // with a new map.
    if (!startFile.empty() && isFileReadable(startFile)) {
        currentFile = startFile;
    }
    SetTitle(wxString::FromUTF8(currentFile + " - " + winHeader));
    createCanvas();
    // Keeps setupProgram from running a second time and replacing the program together with its
    // map.
    if (!startupDone) {
        startupDone = true;
        setupProgram();
    }
}

// In the brush menus an item's id is a fixed first id plus its position in the label array, so
// labels and ids must keep the same order. The tool bars use the same ids. File items without a
// label get the stock text of wxWidgets.
void MainWindow::createMenus() {
    menuBar = new wxMenuBar();
    menuFile = new wxMenu();
    menuFile->Append(wxID_NEW);
    menuFile->Append(wxID_OPEN);
    menuFile->AppendSeparator();
    menuFile->Append(wxID_SAVE);
    menuFile->Append(wxID_SAVEAS);
    menuFile->AppendSeparator();
    menuFile->Append(wxID_EXIT);
    menuBar->Append(menuFile, "&File");

    menuEdit = new wxMenu();
    menuEdit->Append(idUndo, "&Undo\tCTRL+Z");
    menuEdit->Append(idRedo, "&Redo\tCTRL+Y");
    menuEdit->AppendSeparator();
    menuEdit->Append(idResetPlayers, "Reset &Players...");
    menuEdit->Append(idResize, "Re&size...");
    menuEdit->Append(idFlipDiagonal, "Flip &Diagonal");
    menuEdit->Append(idFlipX, "Flip &X");
    menuEdit->Append(idFlipY, "Flip &Y");
    menuEditMirror = new wxMenu();
    menuEditMirror->Append(idCopyLeftToRight, "Copy &Left to Right");
    menuEditMirror->Append(idCopyTopToBottom, "Copy &Top to Bottom");
    menuEditMirror->Append(idCopyBottomLeftToTopRight, "Copy &BottomLeft to TopRight");
    menuEditMirror->AppendSeparator();
    menuEditMirror->Append(idRotateLeftToRight, "&Rotate Left to Right");
    menuEditMirror->Append(idRotateTopToBottom, "Rotate T&op to Bottom");
    menuEditMirror->Append(idRotateBottomLeftToTopRight, "Rotate Botto&mLeft to TopRight");
    menuEditMirror->Append(idRotateTopLeftCornerToTopRight, "Rotate TopLeft &corner to TopRight");
    menuEdit->Append(idMirror, "&Mirror", menuEditMirror);
    menuEdit->Append(idRandomizeHeights, "Randomize &Heights");
    menuEdit->Append(idImportHeightmap, "Import Heightsmap");
    menuEdit->Append(idExportHeightmap, "Export Heightsmap");
    menuEdit->Append(idRandomizePlayers, "Randomi&ze Players");
    menuEdit->Append(idSwitchSurfaces, "Switch Sur&faces...");
    menuEdit->Append(idInfo, "&Info...");
    menuEdit->Append(idAdvanced, "&Advanced...");
    menuBar->Append(menuEdit, "&Edit");

    menuView = new wxMenu();
    menuView->Append(idResetZoomAndPos, "&Reset zoom and pos");
    menuView->AppendCheckItem(idGrid, "&Grid");
    menuView->AppendCheckItem(idHeightMap, "H&eightMap");
    menuView->AppendCheckItem(idHideWater, "Hide&Water");
    menuView->AppendSeparator();
    menuView->Append(idHelp, "&Help...");
    menuView->Append(idAbout, "&About...");
    menuBar->Append(menuView, "&View");

    menuBrushSurface = new wxMenu();
    const char *const surfaces[] = {"&Grass", "S&econdary grass", "&Road", "&Stone", "Gr&ound"};
    for (int i = 0; i < 5; ++i) {
        menuBrushSurface->AppendCheckItem(idSurfaceFirst + i, surfaces[i]);
    }
    menuBar->Append(menuBrushSurface, "&Surface");

    menuBrushResource = new wxMenu();
    const char *const resources[] = {"&Gold  (unwalkable)", "&Stone (unwalkable)", "&3 - custom", "&4 - custom",
                                     "&5 - custom"};
    for (int i = 0; i < 5; ++i) {
        // Resource ids start one above the base. The base itself stands for value 0, no resource,
        // which has no menu item but can be chosen with the 0 key.
        menuBrushResource->AppendCheckItem(idResourceBase + 1 + i, resources[i]);
    }
    menuBar->Append(menuBrushResource, "&Resource");

    menuBrushObject = new wxMenu();
    menuBrushObject->AppendCheckItem(idObjectFirst, "&None (erase)\tALT+0");
    menuBrushObject->AppendSeparator();
    const char *const objects[] = {"&Tree (harvestable)",
                                   "&Dead tree/Cactuses/Thornbush",
                                   "&Stone (unharvestable)",
                                   "&Bush/Grass/Fern (walkable)",
                                   "&Water object/Reed/Papyrus (walkable)",
                                   "Big tree/&Old palm",
                                   "&Hanged/Impaled ",
                                   "St&atues",
                                   "&Mountain",
                                   "&Invisible blocking object"};
    for (int i = 0; i < 10; ++i) {
        // Object n has the id idObjectFirst + n, with 0, the eraser, added above: the tree is 1
        // and the invisible blocking object 10.
        menuBrushObject->AppendCheckItem(idObjectFirst + 1 + i, objects[i]);
    }
    menuBar->Append(menuBrushObject, "&Object");

    // Shared by the gradient and height menus; label i reads i - 5, so position 5 is zero.
    const char *const steps[] = {"-5", "-4", "-3", "-2", "-1", "&0", "&1", "&2", "&3", "&4", "&5"};
    menuBrushGradient = new wxMenu();
    for (int i = 0; i < 11; ++i) {
        menuBrushGradient->AppendCheckItem(idGradientFirst + i, steps[i]);
    }
    menuBar->Append(menuBrushGradient, "&Gradient");
    menuBrushHeight = new wxMenu();
    for (int i = 0; i < 11; ++i) {
        menuBrushHeight->AppendCheckItem(idHeightFirst + i, steps[i]);
    }
    // The brush, the checked height 0 and the status texts set by initWindow must describe the
    // same starting state.
    currentBrush = ctHeight;
    menuBrushHeight->Check(idHeightZero, true);
    menuBar->Append(menuBrushHeight, "&Height");

    menuRadius = new wxMenu();
    for (int n = 1; n <= 9; ++n) {
        // The radius counts the centre cell: 1 covers a single cell, and 3 gives a diameter of 5.
        menuRadius->AppendCheckItem(idRadiusBase + n, wxString::Format("&%d (diameter %d)\tALT+%d", n, 2 * n - 1, n));
    }
    menuRadius->Check(idRadiusBase + 1, true);
    menuBar->Append(menuRadius, "R&adius");

    menuBrushStartLocation = new wxMenu();
    const char *const players[] = {"Player &1 Red",   "Player &2 Blue",  "Player &3 Green",  "Player &4 Yellow",
                                   "Player &5 White", "Player &6 Cyan",  "Player &7 Orange", "Player &8 Pink"};
    for (int i = 0; i < 8; ++i) {
        // Built by hand so that the colour bitmap is set before the item is appended; the menu
        // then owns the item.
        wxMenuItem *item = new wxMenuItem(menuBrushStartLocation, idPlayerFirst + i, players[i]);
        item->SetBitmap(ToolImages::playerColour(i));
        menuBrushStartLocation->Append(item);
    }
    menuBar->Append(menuBrushStartLocation, "&Player");
    SetMenuBar(menuBar);
}

// A tool click sends the same command event as a menu item with that id, so the entries of the
// event table serve both and the tools need no handlers of their own.
void MainWindow::createToolBars() {
    MainToolBar *first = new MainToolBar(panel, wxID_ANY);
    const auto add = [](wxToolBar *bar, int id, const char *label, const char *tip) {
        // The picture is looked up by id, so a tool with a new id needs its image in ToolImages
        // too.
        bar->AddTool(id, label, ToolImages::forTool(id), tip);
    };
    add(first, idUndo, "undo", "Undo");
    add(first, idRedo, "redo", "Redo");
    add(first, idRandomizeHeights, "randomizeHeights", "Randomize Heights");
    add(first, idSwitchSurfaces, "switch", "Switch Surfaces");
    first->AddSeparator();
    const char *const surfaceTools[][2] = {{"brush_grass1", "Grass"},
                                           {"brush_grass2", "Secondary grass"},
                                           {"brush_road", "Road"},
                                           {"brush_stone", "Stone"},
                                           {"brush_custom", "Ground"}};
    for (int i = 0; i < 5; ++i) {
        add(first, idSurfaceFirst + i, surfaceTools[i][0], surfaceTools[i][1]);
    }
    first->AddSeparator();
    const char *const resourceTools[][2] = {{"resource1", "gold  (unwalkable)"},
                                            {"resource2", "stone (unwalkable)"},
                                            {"resource3", "custom3"},
                                            {"resource4", "custom4"},
                                            {"resource5", "custom5"}};
    for (int i = 0; i < 5; ++i) {
        // Plus 1 as in the resource menu, since the base id means no resource.
        add(first, idResourceBase + 1 + i, resourceTools[i][0], resourceTools[i][1]);
    }
    first->AddSeparator();
    const char *const objectTools[][2] = {{"brush_none", "None (erase)"},
                                          {"brush_tree", "Tree (unwalkable/harvestable)"},
                                          {"brush_dead_tree", "Dead tree/Cactuses/Thornbush (unwalkable)"},
                                          {"brush_stone", "Stone (unwalkable/not harvestable)"},
                                          {"brush_bush", "Bush/Grass/Fern (walkable)"},
                                          {"brush_water", "Water object/Reed/Papyrus (walkable)"},
                                          {"brush_c1_bigtree", "Big tree/Old palm (unwalkable/not harvestable)"},
                                          {"brush_c2_hanged", "Hanged/Impaled (unwalkable)"},
                                          {"brush_c3_statue", "Statues (unwalkable)"},
                                          {"brush_c4_bigrock", "Mountain (unwalkable)"},
                                          {"brush_c5_blocking", "Invisible blocking object (unwalkable)"}};
    // Eleven tools from idObjectFirst on, because the eraser sits at index 0 of this array.
    for (int i = 0; i < 11; ++i) {
        add(first, idObjectFirst + i, objectTools[i][0], objectTools[i][1]);
    }
    first->AddSeparator();
    add(first, idToolPlayer, "brush_player", "Player start position");
    // Tools added to a wxToolBar take effect with Realize, so it comes after the last one.
    first->Realize();

    MainToolBar *second = new MainToolBar(panel, wxID_ANY);
    const char *const stepNames[] = {"n5", "n4", "n3", "n2", "n1", "0", "p1", "p2", "p3", "p4", "p5"};
    for (int i = 0; i < 11; ++i) {
        add(second, idGradientFirst + i, (std::string("brush_gradient_") + stepNames[i]).c_str(), "");
    }
    second->AddSeparator();
    for (int i = 0; i < 11; ++i) {
        add(second, idHeightFirst + i, (std::string("brush_height_") + stepNames[i]).c_str(), "");
    }
    second->AddSeparator();
    for (int n = 1; n <= 9; ++n) {
        // For n = 3 the label is radius3 and the tip reads 3 (5x5).
        add(second, idRadiusBase + n, ("radius" + std::to_string(n)).c_str(),
            (std::to_string(n) + " (" + std::to_string(2 * n - 1) + "x" + std::to_string(2 * n - 1) + ")").c_str());
    }
    second->Realize();
    // Proportion 0 keeps a bar at its own height; the canvas is added with 1 and takes the rest.
    boxSizer->Add(first, 0, wxEXPAND);
    boxSizer->Add(second, 0, wxEXPAND);
}

void MainWindow::createCanvas() {
    if (glCanvas != nullptr) {
        return;
    }
    // Flags stand alone, while WX_GL_MIN_ALPHA is followed by its value; the final 0 ends the list
    // and must stay last.
    const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_MIN_ALPHA, 8, 0};
    glCanvas = new GlCanvas(this, panel, attributes);
    boxSizer->Add(glCanvas, 1, wxEXPAND);
}

void MainWindow::setupProgram() {
    // OpenGL calls need a current context, so this comes before the program is built and
    // initRendering runs.
    glCanvas->makeContextCurrent();
    // Key events go to the focused window, so the brush keys work from the start.
    glCanvas->SetFocus();
    const std::string playerName = settings().getString("NetPlayerName", "");
    const wxSize size = glCanvas->GetClientSize();
    program.reset(new Program(size.GetWidth(), size.GetHeight(), playerName));
    program->initRendering(size.GetWidth(), size.GetHeight());
    fileName = newMapName;
    if (!currentFile.empty()) {
        // A file the loader refuses leaves the new map and no current file,
        // so a later Save cannot overwrite it with the new map.
        if (openMap(currentFile)) {
            fileName = displayName(currentFile);
            dialogFile = currentFile;
        } else {
            currentFile.clear();
        }
    }
    SetTitle(wxString::FromUTF8(currentFile + " - " + winHeader));
    // fileName has to be final here, because setModified writes it to the status bar.
    setModified(false);
    ensureMapExtension();
}

// Reports a failure itself and returns false; the callers must then not keep the path as the
// current file.
bool MainWindow::openMap(const std::string &path) {
    // The editor writes versions 1 and 2 only as version 2: a file of any
    // other version is refused before it is read, so it is never saved over
    // with what the reader guessed of it.
    try {
        // Filled but not used afterwards: the call matters for the exception it throws on a
        // refused version.
        Shared::Map::MapInfo info;
        Shared::Map::MapPreview::loadMapInfo(path, &info, "Players", "Size", true);
        program->loadMap(path);
        return true;
    } catch (const std::exception &error) {
        showError(error.what());
    }
    return false;
}

void MainWindow::sizeStatusFields() {
    // The position changes with every mouse motion: its field keeps the width
    // of its longest text inside a map, so that the others stay in place.
    statusWidths[8] = statusTextWidth("Pos (Ingame): 1023,1023 (2046,2046)");
    GetStatusBar()->SetStatusWidths(statusFieldCount, statusWidths);
}

int MainWindow::statusTextWidth(const std::string &text) const {
    return GetStatusBar()->GetTextExtent(wxString::FromUTF8(text)).GetWidth() + 10;  // the field's margins
}

void MainWindow::setStatus(int field, const std::string &text) {
    wxStatusBar *bar = GetStatusBar();
    // There is nothing to write to before initWindow has created the bar.
    if (bar == nullptr) {
        return;
    }
    // Shares of the width cut the brush and value names at the window's
    // first size: each field but the file's (which takes the rest) and the
    // position's is as wide as its text.
    if (field >= 2 && field <= 7) {
        const int width = statusTextWidth(text);
        // Mouse motion sets field 3 again and again, so the bar is laid out anew just when a width
        // has changed.
        if (width != statusWidths[field]) {
            statusWidths[field] = width;
            bar->SetStatusWidths(statusFieldCount, statusWidths);
        }
    }
    bar->SetStatusText(wxString::FromUTF8(text), field);
}

void MainWindow::showError(const std::string &message) {
    // Error texts carry the program's stack trace, source places and errno:
    // those go to standard error, the box gives the reason alone.
    std::fprintf(stderr, "%s\n", message.c_str());
    const std::string shown = Shared::Util::textForToolBox(Shared::Util::errorReason(message));
    showMessage(this, wxString::FromUTF8(shown), "Exception", wxOK | wxICON_ERROR);
}

// To be called before the change, as the point copies the map's present state. A missing point is
// reported, yet the caller goes on with its change.
void MainWindow::pushUndoPoint(ChangeKind kind) {
    if (!program->pushUndoPoint(kind)) {
        showMessage(this, undoMemoryText, "Exception", wxOK | wxICON_ERROR);
    }
}

// The status line is rewritten on the first change and whenever the mark is cleared. While the
// mark is set, another true changes nothing there; false is let through even on an unmodified map,
// so the name of a newly opened file appears.
void MainWindow::setModified(bool value) {
    repaint();
    if (!modified || !value) {
        modified = value;
        setStatus(1, "File: " + fileName + (value ? "*" : ""));
    }
}

void MainWindow::ensureMapExtension() {
    // An empty name stays empty, which is how onMenuFileSave and onClose know that they have to
    // ask for one.
    if (currentFile.empty() || program == nullptr) {
        return;
    }
    currentFile = withMapExtension(currentFile);
    setStatus(2, ".qvm");
}

// Draws the map unless the last drawing began less than minRepaintMillis ago. Such a call is
// dropped, not queued, so a caller cannot count on a new picture after it.
void MainWindow::repaint() {
    if (!IsShown() || glCanvas == nullptr) {
        return;
    }
    glCanvas->makeContextCurrent();
    if (repaintChrono.getMillis() < minRepaintMillis) {
        // Dropped: the next input event draws.
        wxMilliSleep(1);
        return;
    }
    // Restarted before drawing, so the interval runs from one start to the next and includes the
    // drawing time.
    repaintChrono.start();
    panel->Refresh(false);
    drawMap();
}

// Draws at once, without the time limit that repaint applies.
void MainWindow::drawMap() {
    if (program == nullptr || glCanvas == nullptr) {
        return;
    }
    glCanvas->makeContextCurrent();
    const wxSize size = glCanvas->GetClientSize();
    if (currentBrush == ctStartLocation) {
        // With this brush no cell and no radius are handed over; the others pass the cell under
        // the mouse, last set by onMouseMove.
        program->renderMap(size.GetWidth(), size.GetHeight(), nullptr, nullptr);
    } else {
        program->renderMap(size.GetWidth(), size.GetHeight(), cellUnderMouse, &radius);
    }
    // Drawing went to the back buffer; the swap makes it visible.
    glCanvas->SwapBuffers();
}

// Paints at a canvas position with the current brush and takes no undo point itself; onMouseDown
// does that once per stroke.
void MainWindow::applyBrush(int x, int y) {
    if (program == nullptr) {
        return;
    }
    switch (currentBrush) {
    case ctHeight:
        program->paintHeight(x, y, height, radius);
        break;
    case ctSurface:
        program->paintSurface(x, y, surface, radius);
        break;
    case ctObject:
        // The last argument is true in overwrite mode and false in fill mode, while Shift is held.
        program->paintObject(x, y, object, radius, !fillMode);
        break;
    case ctResource:
        program->paintResource(x, y, resource, radius, !fillMode);
        break;
    case ctStartLocation:
        // Brush values run from 1 to 8 but players are counted from 0, so brush 1 places player 0.
        program->placeStartLocation(x, y, startLocation - 1);
        break;
    case ctGradient:
        // The gradient brush takes its value from height, the same field as the height brush.
        program->paintGradient(x, y, height, radius);
        break;
    default:
        break;
    }
}

// Begins a stroke. The undo point comes before the first change, and the drag moves that follow
// add none, so one point covers the whole stroke.
void MainWindow::onMouseDown(int x, int y) {
    if (program == nullptr) {
        return;
    }
    pushUndoPoint(currentBrush);
    // Taken before applyBrush alters the map, or the reference would already include this stroke.
    program->takeReferenceHeight(x, y);
    applyBrush(x, y);
    if (!modified) {
        setModified(true);
    }
    repaint();
}

// The button held decides what a move does: left paints, middle zooms, right pans, and with none
// of them the status line is updated. Left wins if several are down.
void MainWindow::onMouseMove(wxMouseEvent &event, int x, int y) {
    if (program == nullptr) {
        return;
    }
    // Updated ahead of the branches because the repaint at the end passes this cell to renderMap.
    cellUnderMouse[0] = program->cellX(x);
    cellUnderMouse[1] = program->cellY(y);
    if (event.LeftIsDown()) {
        applyBrush(x, y);
    } else if (event.MiddleIsDown()) {
        if (y != lastY) {
            // One zoom step per event, whatever the distance; moving down gives 1, moving up -1.
            program->zoomBy(y > lastY ? 1 : -1);
        }
    } else if (event.RightIsDown()) {
        // The step since the last event: from x = 100 to 104 pans by 4.
        program->panBy(x - lastX, y - lastY);
    } else {
        const int resourceHere = program->resourceAt(x, y);
        // A resource is named ahead of an object. Clearing the other field lets the space key tell
        // which of the two to pick.
        if (resourceHere > 0) {
            setStatus(3, "Resource: " + BrushNames::resourceName(resourceHere));
            resourceUnderMouse = resourceHere;
            objectUnderMouse = 0;
        } else {
            const int objectHere = program->objectAt(x, y);
            setStatus(3, "Object: " + BrushNames::objectName(objectHere));
            objectUnderMouse = objectHere;
            resourceUnderMouse = 0;
        }
        const int column = cellUnderMouse[0];
        const int row = cellUnderMouse[1];
        // The second pair is the cell doubled, as in 10,7 (20,14).
        setStatus(8, "Pos (Ingame): " + std::to_string(column) + "," + std::to_string(row) + " (" +
                         std::to_string(2 * column) + "," + std::to_string(2 * row) + ")");
    }
    // Stored after a move without a button too, so that a drag starts from the pointer's place and
    // does not jump.
    lastX = x;
    lastY = y;
    repaint();
}

void MainWindow::onMouseWheel(int rotation) {
    if (program == nullptr) {
        return;
    }
    // One step per wheel event; the size of the rotation is not used.
    program->zoomBy(rotation > 0 ? 1 : -1);
    repaint();
}

// Calls the handler directly with a menu event made here, so keys take the same path as menu items
// and the work is done on return.
void MainWindow::runCommand(void (MainWindow::*handler)(wxCommandEvent &), int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    (this->*handler)(event);
}

// Returns whether the key was used. Digits are read by brushGroup: 2 is surfaces, 3 objects, 4
// resources and 5 start locations; in another group, or out of range, they reach the switch below
// and are refused. Letters bring back a brush with its last value.
bool MainWindow::chooseBrushByKey(int key) {
    if (brushGroup == 2 && key >= '1' && key <= '5') {
        surface = key - '0';
        runCommand(&MainWindow::onMenuBrushSurface, idSurfaceBase + surface);
        return true;
    }
    if (brushGroup == 3 && ((key >= '0' && key <= '9') || key == '-')) {
        // Keys 1 to 9 give objects 1 to 9, the 0 key gives object 10, and the minus key gives 0,
        // the eraser.
        object = key == '-' ? 0 : key == '0' ? 10 : key - '0';
        runCommand(&MainWindow::onMenuBrushObject, idObjectFirst + object);
        return true;
    }
    if (brushGroup == 4 && key >= '0' && key <= '5') {
        resource = key - '0';
        runCommand(&MainWindow::onMenuBrushResource, idResourceBase + resource);
        return true;
    }
    if (brushGroup == 5 && key >= '1' && key <= '8') {
        startLocation = key - '0';
        runCommand(&MainWindow::onMenuBrushStartLocation, idPlayerBase + startLocation);
        return true;
    }
    // wxWidgets reports letter keys as capitals in key-down events, with or without Shift.
    switch (key) {
    case 'H':
        // height may be negative: -3 gives the id three below idHeightZero. The gradient key uses
        // the same field.
        runCommand(&MainWindow::onMenuBrushHeight, idHeightZero + height);
        return true;
    case 'G':
        runCommand(&MainWindow::onMenuBrushGradient, idGradientZero + height);
        return true;
    case 'S':
        runCommand(&MainWindow::onMenuBrushSurface, idSurfaceBase + surface);
        return true;
    case 'O':
        runCommand(&MainWindow::onMenuBrushObject, idObjectFirst + object);
        return true;
    case 'R':
        runCommand(&MainWindow::onMenuBrushResource, idResourceBase + resource);
        return true;
    case 'L':
        runCommand(&MainWindow::onMenuBrushStartLocation, idPlayerBase + startLocation);
        return true;
    case ' ':
        // Both values were noted at the last move without a button; when both are 0, object 0, the
        // eraser, is chosen.
        if (resourceUnderMouse != 0) {
            runCommand(&MainWindow::onMenuBrushResource, idResourceBase + resourceUnderMouse);
        } else {
            runCommand(&MainWindow::onMenuBrushObject, idObjectFirst + objectUnderMouse);
        }
        return true;
    default:
        return false;
    }
}

void MainWindow::onKeyDown(wxKeyEvent &event) {
    if (program == nullptr) {
        return;
    }
    const int modifiers = event.GetModifiers();
    const int key = event.GetKeyCode();
    // Skipping passes the key on, so that the menu accelerators can act on it.
    if (modifiers == wxMOD_CONTROL || modifiers == wxMOD_ALT) {
        event.Skip();
    }
    // With Ctrl or Alt a letter or digit belongs to a menu's accelerator
    // (Ctrl+S saves, Alt+3 sets the radius): it must not change the brush.
    if ((modifiers & (wxMOD_CONTROL | wxMOD_ALT)) == 0 && chooseBrushByKey(key)) {
        return;
    }
    // Tested before the plain Shift case below, which would otherwise take the arrows for fill
    // mode.
    if (modifiers == wxMOD_SHIFT &&
        (key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN)) {
        // A shift touches the whole map, so the point has to hold all four layers.
        pushUndoPoint(ctAll);
        if (key == WXK_LEFT) {
            program->shiftLeft();
        } else if (key == WXK_RIGHT) {
            program->shiftRight();
        } else if (key == WXK_UP) {
            program->shiftUp();
        } else {
            program->shiftDown();
        }
        setModified(true);
        return;
    }
    if (modifiers == wxMOD_SHIFT) {
        // Stays on until onKeyUp sees a release with modifiers other than Shift alone.
        fillMode = true;
        setStatus(5, "Type: Fill");
    } else {
        event.Skip();
    }
}

void MainWindow::onKeyUp(wxKeyEvent &event) {
    if (program == nullptr) {
        return;
    }
    const int modifiers = event.GetModifiers();
    if (modifiers == wxMOD_CONTROL || modifiers == wxMOD_ALT) {
        event.Skip();
    }
    // Letting go of a letter while Shift is still down keeps fill mode on.
    if (modifiers != wxMOD_SHIFT) {
        fillMode = false;
        setStatus(5, "Type: Overwrite");
    }
}

void MainWindow::onPaint(wxPaintEvent &event) {
    repaint();
    event.Skip();
}

// --- Files ---

std::string MainWindow::userMapsFolder() const { return withSlash(settings().getString("UserData_Root", "")) + "maps/"; }

void MainWindow::onMenuFileLoad(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    fileDialog->SetMessage("Select Zorvanmap to load");
    fileDialog->SetWildcard(openFilter);
    if (!dialogFile.empty()) {
        // Starts the dialog at the last file opened or saved.
        fileDialog->SetPath(wxString::FromUTF8(dialogFile));
    }
    const std::string chosen = fileChooser.ask(*fileDialog);
    // Cancel gives an empty text, and the order of the tests keeps openMap from being called with
    // it.
    if (chosen.empty() || !openMap(chosen)) {
        // A failed open keeps the file, its name, the title and the history
        // of the map still shown.
        return;
    }
    currentFile = chosen;
    dialogFile = chosen;
    // Set before setModified, which shows the name in the status bar.
    fileName = displayName(currentFile);
    setModified(false);
    // This may change currentFile, so the title is set after it.
    ensureMapExtension();
    SetTitle(wxString::FromUTF8(winHeader + "; " + currentFile));
}

// The program must exist, which the callers check. The result tells saveAs and onClose whether the
// save succeeded; an error has been shown by then.
bool MainWindow::saveCurrentFile() {
    // Done first, so that the map is saved under the name with its extension.
    ensureMapExtension();
    try {
        program->saveMap(currentFile);
    } catch (const std::exception &error) {
        // The edits stay, still marked as unsaved.
        showError(error.what());
        return false;
    }
    setModified(false);
    return true;
}

void MainWindow::onMenuFileSave(wxCommandEvent &) {
    if (program == nullptr) {
        return;
    }
    if (currentFile.empty()) {
        saveAs();
    } else {
        saveCurrentFile();
    }
}

bool MainWindow::saveAs() {
    // A dialog of its own, since fileDialog was made with the open style.
    wxFileDialog dialog(this, "Select file", "", "", saveFilter, wxFD_SAVE, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    if (!dialogFile.empty()) {
        // Folder first: the toolkit's save dialog keeps the typed name when
        // its folder changes, not the other way round.
        dialog.SetDirectory(wxString::FromUTF8(extractDirectoryPath(dialogFile)));
        dialog.SetFilename(wxString::FromUTF8(extractFileNameFromPath(dialogFile)));
    } else {
        dialog.SetDirectory(wxString::FromUTF8(userMapsFolder()));
    }
    const std::string chosen = fileChooser.ask(dialog);
    bool saved = false;
    if (!chosen.empty()) {
        // saveCurrentFile works on the fields themselves, so the old values are kept here to be
        // put back if it fails.
        const std::string previousFile = currentFile;
        const std::string previousName = fileName;
        currentFile = chosen;
        // The extension is added before the name is cut, as saveCurrentFile will do to the path,
        // so the name shown fits the file written.
        fileName = displayName(withMapExtension(currentFile));
        saved = saveCurrentFile();
        if (saved) {
            dialogFile = currentFile;
        } else {
            // Title, status line and Save keep naming the file the map came from.
            currentFile = previousFile;
            fileName = previousName;
        }
    }
    // Runs after Cancel too, with currentFile unchanged then.
    SetTitle(wxString::FromUTF8(winHeader + "; " + currentFile));
    return saved;
}

void MainWindow::onMenuFileSaveAs(wxCommandEvent &) {
    if (program != nullptr) {
        saveAs();
    }
}

void MainWindow::onClose(wxCloseEvent &event) {
    // Asks the map itself whether it has changed and does not use the modified mark.
    if (program != nullptr && program->getMap()->getHasChanged()) {
        const int answer = wxMessageBox("Do you want to save the current map?", "Question",
                                        wxYES_NO | wxICON_QUESTION, nullptr);
        // Yes closes only once the map is saved: a cancelled or failed save
        // keeps the window and its edits.
        if (answer == wxYES && !(currentFile.empty() ? saveAs() : saveCurrentFile())) {
            // A close that cannot be vetoed goes on even though the map was not saved.
            if (event.CanVeto()) {
                event.Veto();
                return;
            }
        }
    }
    // Released before the canvas, whose destructor deletes the OpenGL context.
    program.reset();
    if (glCanvas != nullptr) {
        glCanvas->Destroy();
        // Null makes repaint and drawMap return at once while the frame still exists; wxWidgets
        // deletes a frame some time after Destroy, not during the call.
        glCanvas = nullptr;
    }
    // Handling the close event replaces the default that would destroy the frame, so it has to be
    // done here.
    Destroy();
}

// --- Tool bar ---

// clang-format off
wxBEGIN_EVENT_TABLE(MainToolBar, wxToolBar)
    EVT_MOTION(MainToolBar::onMouseMove)
wxEND_EVENT_TABLE()
// clang-format on

MainToolBar::MainToolBar(wxWindow *parent, wxWindowID id)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, "toolbar") {}

// Redraws the map while the pointer moves over a tool bar, through drawMap and so without the time
// limit of repaint.
void MainToolBar::onMouseMove(wxMouseEvent &event) {
    // The parents are the panel and then the window; under another kind of grandparent the cast
    // gives null and nothing is drawn.
    if (MainWindow *window = dynamic_cast<MainWindow *>(GetParent()->GetParent())) {
        window->drawMap();
    }
    event.Skip();
}

}  // namespace MapEditor
