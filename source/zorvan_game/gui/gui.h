#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "graphics/vec.h"
#include "graphics/world_mark_targets.h"
#include "gui/display.h"
#include "gui/mouse3d.h"
#include "gui/selection.h"
#include "gui/selection_quad.h"
#include "platform/common/chrono.h"
#include "type_instances/command_result.h"
#include "types/command_class.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"

namespace Shared {
namespace Graphics {
class Texture2D;
}
namespace Xml {
class XmlNode;
}
}  // namespace Shared

namespace Zorvan { namespace Game {

class CommandType;
class Commander;
class Console;
class Game;
class GameCamera;
class Object;
class Unit;
class UnitType;
class World;

// The local player's input during a match: clicks and drags on the 3D view
// and the panel, and the hot keys, become selections and orders. It owns the
// selection and the panel's model, keeps the command that is being given (a
// position, a building site or a meeting point still to be chosen), picks
// through the renderer and gives orders through the commander. Screen
// positions are virtual-screen units with y up; map positions are cells.
// Main thread only.
class Gui {
public:
    // The panel cell of the cancel (or return) order and of the meeting point.
    static constexpr int cancelPos = Display::cancelPos;
    static constexpr int meetingPointPos = Display::meetingPointPos;
    // Seed cells of a double click's similar units lie closer than this.
    static constexpr int similarUnitRadius = 20;

    Gui();
    virtual ~Gui() = default;
    Gui(const Gui &) = delete;
    Gui &operator=(const Gui &) = delete;

    // Binds the interface to the match (its commander, world, camera and
    // console) and starts the selection for the world's own faction and team.
    void init(Game *game);
    // Empties the selection and frees the HUD picture.
    void end();
    // Once per world step: a dragged rectangle keeps selecting, the order
    // marker turns and fades in.
    void update();

    // --- The mouse on the 3D view (x, y a map cell when prepared) ---
    void mouseDownLeftGraphics(int x, int y, bool prepared);
    void mouseDownRightGraphics(int x, int y, bool prepared);
    void mouseUpLeftGraphics(int x, int y);
    void mouseMoveGraphics(int x, int y);
    void mouseDoubleClickLeftGraphics(int x, int y);

    // --- The mouse on the panel (panel coordinates) ---
    bool mouseValid(int x, int y);
    void mouseDownLeftDisplay(int x, int y);
    void mouseMoveDisplay(int x, int y);
    void mouseMoveOutsideDisplay();

    // --- Keys ---
    void groupKey(int groupIndex);
    void hotKey(SDL_KeyboardEvent key);
    void switchToNextDisplayColor() { display.switchColor(); }

    // The selection changed: no command is pending any more and the panel is
    // built anew. Selection calls it, and the match when a selected unit
    // finished a morph.
    virtual void onSelectionChanged();
    // The once-a-second rebuild of the panel; the pending command stays.
    void onSelectionStateChanged() { refreshPanel(); }

    // The "Gui" child of rootNode, with the panel's and the selection's own.
    void saveGame(Shared::Xml::XmlNode *rootNode) const;
    // Reads the first "Gui" child of rootNode. A loaded match has no command
    // pending. A damaged node (a missing attribute, a number that is not one,
    // a generator state out of range, a building of a faction the world does
    // not have) raises talvor_runtime_error.
    void loadGame(const Shared::Xml::XmlNode *rootNode, World *world);

    // --- What the renderer and the match read ---
    Selection *getSelection() { return &selection; }
    const Selection *getSelection() const { return &selection; }
    Display *getDisplay() { return &display; }
    const Display *getDisplay() const { return &display; }
    const Mouse3d *getMouse3d() const { return &mouse3d; }
    const SelectionQuad *getSelectionQuad() const { return &selectionQuad; }
    bool isSelecting() const { return selectionQuad.isEnabled(); }
    const UnitType *getBuilding() const { return choosenBuildingType; }
    const Vec2i &getPosObjWorld() const { return posObjWorld; }
    bool isValidPosObjWorld() const { return validPosObjWorld; }
    int getSelectedFacing() const { return selectedBuildingFacing; }
    bool isSelectingPos() const { return selectingPos; }
    bool isSelectingBuilding() const { return selectingBuilding; }
    bool isSelectingMeetingPoint() const { return selectingMeetingPoint; }
    bool isHoveringUpImage() const { return hoveringUpImage; }
    const CommandType *getActiveCommandType() const { return activeCommandType; }
    CommandClass getActiveCommandClass() const { return activeCommandClass; }
    int getActivePos() const { return activePos; }
    int getLastPosDisplay() const { return lastPosDisplay; }
    int getLastGroupRecall() const { return lastGroupRecall; }
    int getSelectionCalculationFrameSkip() const { return selectionCalculationFrameSkip; }
    int getMinQuadSize() const { return minQuadSize; }
    int getLastQuadCalcFrame() const { return lastQuadCalcFrame; }
    const Shared::Util::RandomGen &getRandom() const { return random; }
    // A position is pending and the pending command builds.
    bool isChoosingBuildingSite() const;
    // The unit the last order targeted, null for none.
    Unit *highlightedUnit() const;
    // The map object of the last click selection, null for none.
    Object *selectedResourceObject() const;
    // The resource object under the last order's target, null for none;
    // raises talvor_runtime_error without a world, a map or such a surface
    // cell.
    Object *getHighlightedResourceObject() const;
    // The three above, for the renderer's selection effects.
    WorldMarkTargets getWorldMarkTargets() const;

    // The HUD picture of the player's faction, in the global texture scope;
    // end frees it there.
    void setHudTexture(Shared::Graphics::Texture2D *texture) { hudTexture = texture; }
    Shared::Graphics::Texture2D *getHudTexture() const { return hudTexture; }

    // --- The panel's fill (gui_panel.cpp) ---
    void refreshPanel();
    void refreshPanelInfoText(int panelCell);
    // The usable panel cell under a panel point (a command cell, else a
    // portrait, which sets hoveringUpImage), -1 for none.
    int panelCellAt(int x, int y);
    // Whether a command cell shows a button the pointer may use now.
    bool isUsableCommandCell(int cell) const;
    // The hovered cell (lastPosDisplay) when the refilled panel still shows
    // it, else -1.
    int hoveredCellStillShown();
    void pressPanelCommand(int panelCell);
    void pressCommandOfClass(CommandClass commandClass);
    // The first unit's queued orders for a uniform selection that takes
    // orders (or an observer's), else empty.
    std::string selectionOrdersText() const;

    void resetPendingCommand();
    void focusCameraOnSelection();
    // Selects the own faction's next unit of the kind (Unit::isInteresting)
    // after the one selected alone, wrapping to the first.
    void selectNextUnitOfKind(int kind);

private:
    // --- Selecting in the 3D view ---
    void updateSelectionFromRectangle(bool similarNearby, bool force);
    void appendSimilarNearby(std::vector<Unit *> &units) const;
    void playSelectionSound() const;
    void playCommandSound();
    // --- Orders ---
    bool isUsableCell(bool prepared) const;
    bool findClickTarget(const Vec2i &screenPos, Vec2i &targetPos, const Unit *&targetUnit);
    Vec2i resourceTargetOf(const Object *object, const Vec2i &mouseCell);
    void orderWithoutPosition();
    void orderAtPosition(int x, int y, bool prepared);
    void orderDefault(const Vec2i &target, const Unit *targetUnit, bool showMarker);
    void reportOrderResult(CommandClass commandClass, const CommandResult &result);
    void giveMeetingPoint();
    // --- The panel (gui_panel.cpp) ---
    void pressBuildingCell(int panelCell);
    void fillUnitCommandCells(const Unit *first);
    void fillCommonCommandCells();
    void fillBuildingCells(const Unit *first);
    std::string commandCellInfoText(int panelCell) const;
    std::string buildingCellInfoText(int panelCell) const;
    const CommandType *decidingCommandType() const;
    bool translated() const;
    Object *surfaceObjectAt(const Vec2i &surfacePos) const;

    static bool isShiftDown();
    static bool isCtrlDown();
    bool commandPending() const { return selectingPos || selectingMeetingPoint; }
    const Vec2i &mouseCell() const;
    bool mouseCellValid() const;

    Shared::Util::RandomGen random;
    Commander *commander = nullptr;
    World *world = nullptr;
    Game *game = nullptr;
    GameCamera *gameCamera = nullptr;
    Console *console = nullptr;

    Vec2i posObjWorld{54, 14};
    bool validPosObjWorld = false;
    const UnitType *choosenBuildingType = nullptr;
    const CommandType *activeCommandType = nullptr;
    CommandClass activeCommandClass = ccStop;
    int activePos = Display::invalidPos;
    int lastPosDisplay = Display::invalidPos;
    Display display;
    Mouse3d mouse3d;
    Selection selection;
    SelectionQuad selectionQuad;
    int lastQuadCalcFrame = 0;
    int selectionCalculationFrameSkip = 10;
    int minQuadSize = 20;
    Shared::PlatformCommon::Chrono lastGroupRecallTime;
    int lastGroupRecall = -1;
    bool selectingBuilding = false;
    bool hoveringUpImage = false;
    bool selectingPos = false;
    bool selectingMeetingPoint = false;
    int selectedBuildingFacing = 0;
    Vec2i selectedResourceObjectPos{-1, -1};
    Vec2i highlightedResourceObjectPos{-1, -1};
    int highlightedUnitId = -1;
    // The units under a click, kept with their room: a player clicks orders
    // all match long.
    static constexpr std::size_t clickedUnitRoom = 64;
    std::vector<Unit *> clickedUnits;
    Shared::Graphics::Texture2D *hudTexture = nullptr;
};

}}  // namespace Zorvan::Game
