// The player's mouse during a match: clicks go to the loading screen, the
// match's menus, the scenario's message box, the minimap, the panel and the
// 3D view (the last three through the Gui); the match itself moves the
// camera from the minimap, turns it with the middle button, scrolls at the
// screen edges and places and removes the map markers and highlights the
// keys armed.

#include <cstdlib>
#include <exception>
#include <string>

#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/config_change_watch.h"
#include "global/logger.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "network/network_manager.h"
#include "platform/common/chrono.h"
#include "platform/sdl/window.h"
#include "type_instances/faction.h"
#include "util/system_flags.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/world.h"
#include "menu/main_menu.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The camera turns this many degrees per virtual pixel of a middle drag.
const float mouseTurnPerPixel = 0.2f;
// The band along the screen's edges where the pointer scrolls the view.
const int edgeScrollBand = 10;

// getInitialised can give null, for instance when nothing is drawn; then there is no cache to drop
// and the call does nothing.
void invalidateMarkerCache() {
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->invalidateQuadCache();
    }
}

}  // namespace

// Asks for a drawn frame besides the started match. Until then the press handlers give their
// clicks to the Logger's screen, and moves, releases and double clicks are dropped.
bool Game::isInputReady() const { return gameStarted && renderFrameCount > 0; }

// Checks the cell and also the surface cell it falls in, since callers go on to index the surface
// with Map::toSurfCoords of the same cell. A missing world or map counts as off the map.
bool Game::isCellOnMap(const Vec2i &cell) const {
    const Map *map = world != nullptr ? world->getMap() : nullptr;
    return map != nullptr && map->isInside(cell) && map->isInsideSurface(Map::toSurfCoords(cell));
}

// Scales a point on the minimap to a map cell and tells whether that cell can be used. The cell is
// written even when the result is false, so callers must look at the result first.
bool Game::minimapCellAt(int x, int y, Vec2i &cell) const {
    if (world == nullptr) return false;
    const Metrics &metrics = Metrics::getInstance();
    const Map *map = world->getMap();
    const float w = static_cast<float>(map->getW());
    const float h = static_cast<float>(map->getH());
    // With a map 64 cells wide and a minimap 128 wide starting at x = 10, a click at x = 74 gives
    // 64 / 128 * 64 = cell 32.
    const float cx = (w / static_cast<float>(metrics.getMinimapW())) * static_cast<float>(x - metrics.getMinimapX());
    const float cy =
        h - (h / static_cast<float>(metrics.getMinimapH())) * static_cast<float>(y - metrics.getMinimapY());
    // The row is counted down from the map's height, because the two y axes run opposite ways. At
    // y equal to getMinimapY() the row is h itself, one past the last, and it is left to
    // isCellOnMap to turn it down.
    cell = Vec2i(static_cast<int>(cx), static_cast<int>(cy));
    return isCellOnMap(cell);
}

// Falls back to the match's own networkInterface when the manager has none, so callers can send
// marks through the result without a null test, in a match without a network too.
GameNetworkInterface *Game::markerNetwork() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    return network != nullptr ? network : &networkInterface;
}

// --- Markers and highlights from a click ---

NetworkMarkedCell Game::ownMarkedCell(const Vec2i &target, const char *note) const {
    NetworkMarkedCell cell;
    cell.targetPos = target;
    cell.faction = world->getFaction(world->getThisFactionIndex());
    // Without a faction both indexes are -1, the value the receiving side accepts as "no faction".
    cell.factionIndex = cell.faction != nullptr ? cell.faction->getIndex() : -1;
    cell.playerIndex = cell.faction != nullptr ? cell.faction->getStartLocationIndex() : -1;
    cell.note = note;
    return cell;
}

// Carries out whatever mark modes are on for one clicked cell. target is the map cell that goes
// into the mark, surfacePos the coarser cell the markers are stored under. The highlight mode
// stays on after the click, while placing and removing are used up by it.
void Game::markCellsAt(const Vec2i &target, const Vec2i &surfacePos, bool placeArmed, bool removeArmed) {
    if (setMarker) {
        const NetworkMarkedCell highlight = ownMarkedCell(target, "none");
        addHighlightedCell(highlight);
        markerNetwork()->sendHighlightCellMessage(target, highlight.factionIndex);
    }
    // Both must hold: the mode was armed before the click was handed on, and it still is. A click
    // that itself arms the mode through the Gui therefore does not also place a marker.
    if (placeArmed && markCellPending) {
        markCellPending = false;
        beginMarkerNote(surfacePos, ownMarkedCell(target, "placeholder for note"));
        // The marker is not placed yet. The text typed here comes back through
        // onMarkerNoteEntered, which puts it in place of the placeholder note.
        chatManager.startCustomInput(this, maxMarkerNoteLength);
        invalidateMarkerCache();
    }
    if (removeArmed && unmarkCellPending) {
        unmarkCellPending = false;
        removeCellMarker(surfacePos, world->getFaction(world->getThisFactionIndex()));
    }
}

void Game::onMarkerNoteEntered(const std::string &text, bool cancelled) {
    // The flag is read and cleared before anything else, so a cancelled entry ends the waiting
    // marker as well, and a second call without a new click places nothing.
    const bool pending = markCellTextPending;
    markCellTextPending = false;
    if (cancelled || !pending) {
        return;
    }
    NetworkMarkedCell marker = markCellData;
    marker.note = text;
    placeMarkedCell(markCellPos, marker);
}

// --- The slots ---

void Game::mouseDownLeft(int x, int y) {
    if (headlessServerMode) return;
    try {
        // Reset on each press, before any early return, so that only a press on the minimap itself
        // can start a camera drag there.
        minimapCameraDrag = false;
        if (routeToKeySetup([x, y](MainMenu &menu) { menu.mouseDownLeft(x, y); })) return;
        if (!isInputReady()) {
            Logger::getInstance().handleMouseClick(x, y);
            return;
        }
        // Read before any layer sees the click, because the calls below may change these flags;
        // markCellsAt compares the two states.
        const bool placeArmed = markCellPending;
        const bool removeArmed = unmarkCellPending;
        doubleClickTaken = false;
        // A click a menu or a box takes goes no further: the world behind
        // them never sees it.
        if (clickInGameLayers(x, y) || clickScenarioMessageBox(x, y) || menuOrBoxCovers(x, y)) {
            // Kept so that the next press, if it is the other half of a double click, can be
            // recognised once the box it hit has gone.
            takenPress = TakenPress{true, x, y, Shared::PlatformCommon::Chrono::getTickCount()};
            return;
        }
        // The second press of a double click whose first a box took (and
        // closed) belongs to that click, and so does its double click.
        if (isSecondPressOfTakenClick(x, y)) {
            doubleClickTaken = true;
            return;
        }
        mouseDownLeftOnMatch(x, y, placeArmed, removeArmed);
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::mouseDownLeft", __LINE__, error.what());
    }
}

// Tells whether this press completes a double click begun on a menu or box. It is reached only
// when nothing covers the pointer now, as when the first press closed the box.
bool Game::isSecondPressOfTakenClick(int x, int y) {
    const TakenPress taken = takenPress;
    // Forgotten whatever the answer is, so a third quick press counts as a fresh click on the
    // match.
    takenPress = TakenPress();
    using Shared::Platform::Window;
    // The time must be under the limit, while the distance may equal it, on each axis by itself.
    // If doubleClickPixels were 4, a press at 100,200 followed by one at 104,196 would match and
    // one at 105,196 would not.
    return taken.held && Shared::PlatformCommon::Chrono::getTickCount() - taken.ticks < Window::doubleClickMillis &&
           std::abs(x - taken.x) <= Window::doubleClickPixels && std::abs(y - taken.y) <= Window::doubleClickPixels;
}

// The scenario's box gives way to the match's own question box and to an error message: while
// either is up it counts as not shown, so it takes no clicks and covers nothing.
bool Game::scenarioMessageBoxShown() const {
    const ScriptManager *scripts = world != nullptr ? world->getScriptManager() : nullptr;
    return scripts != nullptr && !scripts->getMessageQueue().empty() && scripts->getMessageBox().getEnabled() &&
           !mainMessageBox.getEnabled() && getErrorMessage().empty();
}

bool Game::clickScenarioMessageBox(int x, int y) {
    if (!scenarioMessageBoxShown()) {
        return false;
    }
    ScriptManager *scripts = world->getScriptManager();
    int button = 0;
    // A click that misses the button returns false even inside the box. mouseDownLeft then asks
    // menuOrBoxCovers, which still keeps it from the world.
    if (!scripts->getMessageBox().mouseClick(x, y, button)) {
        return false;
    }
    scripts->onMessageBoxOk(true);
    releaseHeldEndOfBattleQuestion();
    return true;
}

bool Game::menuOrBoxCovers(int x, int y) {
    InGameLayer top = InGameLayer::gameMenu;
    if (topInGameLayerAt(x, y, top)) {
        return true;
    }
    return scenarioMessageBoxShown() && world->getScriptManager()->getMessageBox().covers(x, y);
}

// Tries the minimap first, then the panel, then the 3D view; the first that holds the point gets
// the click. The armed flags are the values from before the click, passed through to markCellsAt.
void Game::mouseDownLeftOnMatch(int x, int y, bool placeArmed, bool removeArmed) {
    const Metrics &metrics = Metrics::getInstance();
    if (metrics.isInMinimap(x, y)) {
        Vec2i cell;
        if (!minimapCellAt(x, y, cell)) return;
        // A command waiting for a position takes the minimap cell as its target. Otherwise the
        // camera jumps there, unless highlighting is on, when the click is meant for the highlight
        // alone.
        if (gui.isSelectingPos()) {
            gui.mouseDownLeftGraphics(cell.x, cell.y, true);
        } else if (!setMarker) {
            minimapCameraDrag = true;
            gameCamera.setPosXZ(Shared::Graphics::Vec2f(static_cast<float>(cell.x), static_cast<float>(cell.y)));
        }
        const Vec2i surfacePos = Map::toSurfCoords(cell);
        const Shared::Graphics::Vec3f &vertex = world->getMap()->getSurfaceCell(surfacePos)->getVertex();
        // The mark's target comes from the surface vertex, not from the clicked cell, so clicks
        // anywhere within one surface cell mark the same spot.
        markCellsAt(Vec2i(static_cast<int>(vertex.x), static_cast<int>(vertex.z)), surfacePos, placeArmed,
                    removeArmed);
        return;
    }
    // While a position is being chosen the panel does not take the click; it falls through to the
    // 3D view call below.
    if (metrics.isInDisplay(x, y) && !gui.isSelectingPos()) {
        const int px = x - metrics.getDisplayX();
        const int py = y - metrics.getDisplayY();
        if (gui.mouseValid(px, py)) {
            gui.mouseDownLeftDisplay(px, py);
        } else {
            // A point inside the panel's area that mouseValid turns down is handled as a click on
            // the view, with screen coordinates instead of the panel's own.
            gui.mouseDownLeftGraphics(x, y, false);
        }
        return;
    }
    gui.mouseDownLeftGraphics(x, y, false);
    // Markers and highlights only for a cell of the map: a click on the
    // sky leaves the armed modes armed.
    if (isCellOnMap(mouseCellPos)) {
        markCellsAt(mouseCellPos, Map::toSurfCoords(mouseCellPos), placeArmed, removeArmed);
    }
}

void Game::mouseDownRight(int x, int y) {
    if (headlessServerMode) return;
    try {
        if (routeToKeySetup([x, y](MainMenu &menu) { menu.mouseDownRight(x, y); })) return;
        if (!isInputReady()) {
            Logger::getInstance().handleMouseClick(x, y);
            return;
        }
        if (menuOrBoxCovers(x, y)) {
            return;
        }
        if (Metrics::getInstance().isInMinimap(x, y)) {
            Vec2i cell;
            if (minimapCellAt(x, y, cell)) gui.mouseDownRightGraphics(cell.x, cell.y, true);
            return;
        }
        // The cell is the one updateMouseCell stored last, not one worked out from x and y here.
        // Off the map the click is dropped.
        if (isCellOnMap(mouseCellPos)) {
            gui.mouseDownRightGraphics(x, y, false);
        }
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::mouseDownRight",
                         __LINE__, std::string(error.what()) + " x = " + std::to_string(x) + " y = " + std::to_string(y));
    }
}

void Game::mouseDownCenter(int, int) { Shared::Platform::Window::setMouseCapture(true); }

void Game::mouseUpCenter(int, int) {
    if (headlessServerMode) return;
    // Released before the readiness check, so a button pressed during loading does not leave the
    // mouse captured.
    Shared::Platform::Window::setMouseCapture(false);
    if (!isInputReady()) return;
    if (!mouseMovedWhileCaptured) {
        // A middle click without a drag puts the view back.
        gameCamera.setState(0);
    } else {
        mouseMovedWhileCaptured = false;
    }
}

void Game::mouseUpLeft(int x, int y) {
    if (headlessServerMode || !isInputReady()) return;
    try {
        if (routeToKeySetup([x, y](MainMenu &menu) { menu.mouseUpLeft(x, y); })) return;
        gui.mouseUpLeftGraphics(x, y);
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::mouseUpLeft", __LINE__, error.what());
    }
}

void Game::mouseDoubleClickLeft(int x, int y) {
    if (headlessServerMode || !isInputReady()) return;
    try {
        if (routeToKeySetup([x, y](MainMenu &menu) { menu.mouseDoubleClickLeft(x, y); })) return;
        // Set by the second press when its first half went to a box. It is used up here, so only
        // that one double click is swallowed.
        if (doubleClickTaken) {
            doubleClickTaken = false;
            return;
        }
        if (menuOrBoxCovers(x, y)) return;
        const Metrics &metrics = Metrics::getInstance();
        if (metrics.isInMinimap(x, y)) return;
        // Over a usable spot of the panel the double click is dropped, as it is over the minimap;
        // the presses that make it up reach mouseDownLeft by themselves.
        if (metrics.isInDisplay(x, y) && !gui.isSelectingPos() &&
            gui.mouseValid(x - metrics.getDisplayX(), y - metrics.getDisplayY())) {
            return;
        }
        gui.mouseDoubleClickLeftGraphics(x, y);
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::mouseDoubleClickLeft", __LINE__, error.what());
    }
}

void Game::turnCameraWithCapturedMouse(int x, int y) {
    // Set even while the camera follows a unit and does not turn, so that mouseUpCenter treats the
    // gesture as a drag and leaves the view alone.
    mouseMovedWhileCaptured = true;
    if (cameraFollowUnit == nullptr) {
        int px = 0;
        int py = 0;
        Shared::Platform::Window::getOldMousePos(px, py);
        const Metrics &metrics = Metrics::getInstance();
        const int screenW = metrics.getScreenW() > 0 ? metrics.getScreenW() : 1;
        const int screenH = metrics.getScreenH() > 0 ? metrics.getScreenH() : 1;
        lastMousePos.x = px * metrics.getVirtualW() / screenW;
        // Window pixels count down from the top, virtual ones up from the bottom. With a 1600x900
        // screen and an 800x600 virtual one, 400,225 becomes 200,450; a pointer now at 190,440
        // turns the camera by 2 degrees on each axis. The sizes are kept at 1 or more so the
        // division cannot fail.
        lastMousePos.y = (screenH - py) * metrics.getVirtualH() / screenH;
        gameCamera.turnBy(static_cast<float>(lastMousePos.y - y) * mouseTurnPerPixel,
                          static_cast<float>(lastMousePos.x - x) * mouseTurnPerPixel);
    }
    // The pointer is held where the button went down.
    mouseX = lastMousePos.x;
    mouseY = lastMousePos.y;
}

void Game::scrollAtScreenEdges(int x, int y) {
    // Looked up by its key only when the settings change: a lookup makes two
    // texts, at every move of the mouse.
    thread_local WatchedSetting<bool> scrollsWorld("MouseMoveScrollsWorld", "true");
    if (!scrollsWorld.get()) return;
    const Metrics &metrics = Metrics::getInstance();
    Shared::Graphics::Vec3f move = gameCamera.getMove();
    // The pointer between the bands gives 0, which stops a scroll begun at the edge. For a virtual
    // height of 600, y up to 9 scrolls one way, 10 to 590 not at all and 591 upwards the other
    // way. move.y keeps its value.
    move.z = y < edgeScrollBand ? -scrollSpeed : y > metrics.getVirtualH() - edgeScrollBand ? scrollSpeed : 0.0f;
    move.x = x < edgeScrollBand ? -scrollSpeed : x > metrics.getVirtualW() - edgeScrollBand ? scrollSpeed : 0.0f;
    gameCamera.setMove(move);
}

void Game::updateMouseCell() {
    Renderer *renderer = Renderer::getInitialised();
    if (renderer == nullptr) return;
    // Starts at -1,-1 so that a lookup that writes nothing does not leave the cell of an earlier
    // pointer position in force.
    Vec2i cell(-1, -1);
    // A point off the map still keeps the cell found; the clicks judge it.
    renderer->screenToCell(Vec2i(mouseX, mouseY), cell);
    mouseCellPos = cell;
}

void Game::mouseMove(int x, int y, const void *mouseState) {
    if (headlessServerMode || !isInputReady()) return;
    try {
        if (routeToKeySetup([x, y, mouseState](MainMenu &menu) { menu.mouseMove(x, y, mouseState); })) return;
        // A captured move only turns the camera: menus, panel and Gui are not told, and
        // mouseCellPos stays as it was.
        if (Shared::Platform::Window::isMouseCaptureActive()) {
            turnCameraWithCapturedMouse(x, y);
            return;
        }
        mouseMoveInGameMenus(x, y);
        mouseX = x;
        mouseY = y;
        const auto *buttons = static_cast<const Shared::Platform::MouseState *>(mouseState);
        const Metrics &metrics = Metrics::getInstance();
        if (cameraFollowUnit == nullptr) {
            // Left alone while a camera key is down, since scrollAtScreenEdges would overwrite the
            // camera's move, with 0 when the pointer is away from the edges.
            if (!cameraLeftKeyDown && !cameraRightKeyDown && !cameraUpKeyDown && !cameraDownKeyDown) {
                const bool leftHeld = buttons != nullptr && buttons->get(Shared::Platform::mbLeft);
                if (leftHeld && metrics.isInMinimap(x, y)) {
                    Vec2i cell;
                    if (minimapCellAt(x, y, cell)) {
                        if (gui.isSelectingPos()) {
                            gui.mouseDownLeftGraphics(cell.x, cell.y, true);
                        } else if (minimapCameraDrag) {
                            gameCamera.setPosXZ(
                                Shared::Graphics::Vec2f(static_cast<float>(cell.x), static_cast<float>(cell.y)));
                        }
                    }
                } else {
                    scrollAtScreenEdges(x, y);
                }
            }
            if (ScriptManager *scripts = world->getScriptManager()) {
                if (scripts->getMessageBox().getEnabled()) scripts->getMessageBox().mouseMove(x, y);
            }
            gui.mouseMoveGraphics(x, y);
        }
        // During a box selection or a position choice the panel hears nothing of the pointer,
        // neither that it is over it nor that it has left.
        if (!gui.isSelecting() && !gui.isSelectingPos()) {
            if (metrics.isInDisplay(x, y)) {
                gui.mouseMoveDisplay(x - metrics.getDisplayX(), y - metrics.getDisplayY());
            } else {
                gui.mouseMoveOutsideDisplay();
            }
        }
        // Also the place the pointer is put back to during a captured drag while a unit is
        // followed, when turnCameraWithCapturedMouse works out no new one.
        lastMousePos = Vec2i(mouseX, mouseY);
        updateMouseCell();
    } catch (const std::exception &error) {
        reportSlotError("Zorvan::Game::Game::mouseMove", __LINE__, error.what());
    }
}

}}  // namespace Zorvan::Game
