// The in-game input: the 3D view's clicks, drags and double clicks, the
// orders they give, the control groups and the hot keys.

#include "gui/gui.h"

#include <vector>

#include "game/commander.h"
#include "game/console/console.h"
#include "game/game.h"
#include "game/game_camera.h"
#include "global/config.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "platform/common/display_queries.h"
#include "platform/sdl/key_codes.h"
#include "sound/random_sound_set.h"
#include "sound/sound_renderer.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/cell.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Platform::isKeyPressed;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace {

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// A partly failed order counts as success here, so crSomeFailed brings the marker and the sound as
// well as its "SomeOrdersFailed" console line.
bool succeeded(const CommandResult &result) { return result.code == crSuccess || result.code == crSomeFailed; }

int sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The language key of a refused order's console line, or null for none.
const char *orderResultKey(CommandClass commandClass, CommandResultCode code) {
    // These two codes are answered before the class is looked at, so they get a line for any
    // command class. The resource and requirement failures depend on the class: ccProduce with
    // crFailReqs gives "UnitNoReqs", while ccAttack with the same code falls to the default and
    // prints nothing.
    if (code == crFailUndefined) return "InvalidOrder";
    if (code == crSomeFailed) return "SomeOrdersFailed";
    const bool noRes = code == crFailRes;
    if (!noRes && code != crFailReqs) return nullptr;
    switch (commandClass) {
        case ccBuild:
            return noRes ? "BuildingNoRes" : "BuildingNoReqs";
        case ccProduce:
            return noRes ? "UnitNoRes" : "UnitNoReqs";
        case ccUpgrade:
            return noRes ? "UpgradeNoRes" : "UpgradeNoReqs";
        case ccMorph:
            return noRes ? "MorphNoRes" : "MorphNoReqs";
        default:
            return nullptr;
    }
}

// Every key orderResultKey answers.
const char *const orderResultKeys[] = {"InvalidOrder", "SomeOrdersFailed", "BuildingNoRes", "BuildingNoReqs",
                                       "UnitNoRes",    "UnitNoReqs",       "UpgradeNoRes",  "UpgradeNoReqs",
                                       "MorphNoRes",   "MorphNoReqs"};

}  // namespace

// The recall timer must be running before the first groupKey reads it. The reserve gives
// findClickTarget room for 64 picked units before its vector has to grow.
Gui::Gui() {
    lastGroupRecallTime.start();
    clickedUnits.reserve(clickedUnitRoom);
}

// The match must not be null, while its world and console may be. The pointers are borrowed: end
// does not release them, so the match has to outlive the use of this object.
void Gui::init(Game *match) {
    game = match;
    commander = match->getCommander();
    world = match->getWorld();
    gameCamera = match->getGameCamera();
    console = match->getConsole();
    // Looked up now, so that an order's first result line allocates nothing.
    if (console != nullptr) {
        for (const char *key : orderResultKeys) {
            console->keepLangText(key);
        }
    }
    // Without a world the selection starts with faction 0 and team 0.
    const int factionIndex = world != nullptr ? world->getThisFactionIndex() : 0;
    const int teamIndex = world != nullptr ? world->getThisTeamIndex() : 0;
    selection.init(this, factionIndex, teamIndex, match->isFlagType1Set(Game::flagTeamUnitSharing));
}

// The picture's pointer is nulled even when there is no renderer to free it, so a second call
// finds nothing left to release.
void Gui::end() {
    selection.clear();
    if (hudTexture != nullptr) {
        if (Renderer *renderer = Renderer::getInitialised()) renderer->endTexture(rsGlobal, hudTexture, false);
        hudTexture = nullptr;
    }
}

// The rectangle is picked again even if the mouse rests, since units can walk in or out of it. The
// calls are unforced, so the frame limit in updateSelectionFromRectangle still holds.
void Gui::update() {
    if (selectionQuad.isEnabled() && selectionQuad.diagonal() > static_cast<float>(minQuadSize)) {
        updateSelectionFromRectangle(false, false);
    }
    mouse3d.update();
}

bool Gui::isChoosingBuildingSite() const {
    return selectingPos && activeCommandType != nullptr && activeCommandType->getClass() == ccBuild;
}

// The target is kept as an id and looked up on each call, so no pointer is held to a unit that may
// have left the world in the meantime.
Unit *Gui::highlightedUnit() const {
    if (highlightedUnitId == -1 || world == nullptr) return nullptr;
    return world->findUnitById(highlightedUnitId);
}

// Takes surface coordinates, not map cells; callers convert with Map::toSurfCoords first. The
// bounds test has to come before getSurfaceCell.
Object *Gui::surfaceObjectAt(const Vec2i &surfacePos) const {
    if (world == nullptr || !world->getMap()->isInsideSurface(surfacePos)) return nullptr;
    return world->getMap()->getSurfaceCell(surfacePos)->getObject();
}

// An x of -1 marks that nothing is selected. Only the position is stored, so the answer is
// whatever object stands there now, which may be null.
Object *Gui::selectedResourceObject() const {
    if (selectedResourceObjectPos.x == -1) return nullptr;
    return surfaceObjectAt(selectedResourceObjectPos);
}

Object *Gui::getHighlightedResourceObject() const {
    // Tested before the world, so that asking with no target set gives null and does not throw,
    // even when no match is bound.
    if (highlightedResourceObjectPos.x == -1) return nullptr;
    if (world == nullptr) throw talvor_runtime_error("world == NULL");
    if (world->getMap() == nullptr) throw talvor_runtime_error("world->getMap() == NULL");
    if (!world->getMap()->isInsideSurface(highlightedResourceObjectPos)) {
        throw talvor_runtime_error("world->getMap()->getSurfaceCell(highlightedResourceObjectPos) == NULL");
    }
    return world->getMap()->getSurfaceCell(highlightedResourceObjectPos)->getObject();
}

WorldMarkTargets Gui::getWorldMarkTargets() const {
    WorldMarkTargets marks;
    marks.selectedResourceObject = selectedResourceObject();
    marks.highlightedUnit = highlightedUnit();
    marks.highlightedResourceObject = getHighlightedResourceObject();
    return marks;
}

bool Gui::isShiftDown() { return Shared::PlatformCommon::isKeyDown(Shared::PlatformCommon::keyShift); }
bool Gui::isCtrlDown() { return Shared::PlatformCommon::isKeyDown(Shared::PlatformCommon::keyControl); }

const Vec2i &Gui::mouseCell() const { return game->getMouseCellPos(); }
bool Gui::mouseCellValid() const { return game != nullptr && game->isMouseCellValid(); }

// The chosen building type, posObjWorld and the hovered panel cell are left as they are. Callers
// that still need the active command, its class or the facing must use them before this call.
void Gui::resetPendingCommand() {
    selectingBuilding = false;
    hoveringUpImage = false;
    selectingPos = false;
    selectingMeetingPoint = false;
    selectedBuildingFacing = 0;
    activeCommandClass = ccStop;
    activeCommandType = nullptr;
    activePos = Display::invalidPos;
}

// The reset comes first so that the panel is refilled with no command pending.
void Gui::onSelectionChanged() {
    resetPendingCommand();
    refreshPanel();
}

// --- The 3D view ---

// A cell an order may go to: a minimap cell, or the mouse cell on the map.
bool Gui::isUsableCell(bool prepared) const {
    if (prepared) return true;
    // mouseCellValid goes first because it also covers a null game, which mouseCell would
    // dereference.
    return mouseCellValid() && world->getMap()->isInsideSurface(Map::toSurfCoords(mouseCell()));
}

// A press either completes the pending order or meeting point, or starts a selection rectangle. A
// pending command ends with this press even when the cell is unusable or the order is refused, so
// the player has to choose it again.
void Gui::mouseDownLeftGraphics(int x, int y, bool prepared) {
    if (game == nullptr) return;
    if (selectingPos) {
        // The order must precede the reset, which clears the command type, class and facing that
        // orderAtPosition reads.
        if (isUsableCell(prepared)) orderAtPosition(x, y, prepared);
        resetPendingCommand();
    } else if (selectingMeetingPoint) {
        if (selection.isCommandable() && isUsableCell(prepared)) giveMeetingPoint();
        resetPendingCommand();
    } else {
        selectionQuad.setPosDown(Vec2i(x, y));
        updateSelectionFromRectangle(false, false);
    }
    refreshPanel();
}

void Gui::mouseDownRightGraphics(int x, int y, bool prepared) {
    if (game == nullptr) return;
    // With a command pending, the right button only cancels it; no default order is given by the
    // same press.
    if (commandPending()) {
        resetPendingCommand();
    } else if (selection.isCommandable()) {
        // A prepared position is already a cell, so picking is skipped: the order carries no
        // target unit and shows no marker in the 3D view.
        if (prepared) {
            orderDefault(Vec2i(x, y), nullptr, false);
        } else if (isUsableCell(false)) {
            Vec2i target;
            const Unit *targetUnit = nullptr;
            if (findClickTarget(Vec2i(x, y), target, targetUnit)) {
                orderDefault(target, targetUnit, true);
            } else {
                console->addLangLine("InvalidPosition");
            }
        }
    }
    refreshPanel();
}

void Gui::mouseUpLeftGraphics(int x, int y) {
    if (game == nullptr || commandPending() || !selectionQuad.isEnabled()) return;
    selectionQuad.setPosUp(Vec2i(x, y));
    // Forced, so that the final rectangle counts even if the last pick was only a few frames ago.
    // A short click is not picked again here, as its press already asked for that.
    if (selectionQuad.diagonal() > static_cast<float>(minQuadSize)) updateSelectionFromRectangle(false, true);
    if (selection.isCommandable() && random.randRange(0, 1) == 0) playSelectionSound();
    // Disabled last, because the update above still reads the rectangle's state and corners.
    selectionQuad.disable();
}

void Gui::mouseMoveGraphics(int x, int y) {
    if (game == nullptr) return;
    if (selectionQuad.isEnabled()) {
        selectionQuad.setPosUp(Vec2i(x, y));
        updateSelectionFromRectangle(false, false);
    }
    // Keeps the building ghost under the pointer. orderAtPosition later takes its site from
    // posObjWorld, so this has to follow each move while a site is being chosen.
    if (isChoosingBuildingSite()) {
        posObjWorld = mouseCell();
        validPosObjWorld = mouseCellValid();
    }
    display.setInfoText("");
}

void Gui::mouseDoubleClickLeftGraphics(int x, int y) {
    if (game == nullptr || commandPending()) return;
    selectionQuad.setPosDown(Vec2i(x, y));
    // Forced, because the first press of the double click may have picked within the frame limit,
    // which would otherwise swallow this one.
    updateSelectionFromRectangle(true, true);
    refreshPanel();
}

void Gui::updateSelectionFromRectangle(bool similarNearby, bool force) {
    const int frame = game->getRenderFrameCount();
    // Picking is dear: a dragged rectangle selects at most every few frames.
    if (!force && lastQuadCalcFrame + selectionCalculationFrameSkip >= frame) return;
    lastQuadCalcFrame = frame;
    // Cleared on every pick, so the selected resource lasts only until the next one; the click
    // branch below alone sets it again.
    selectedResourceObjectPos = Vec2i(-1, -1);

    std::vector<Unit *> units;
    Object *object = nullptr;
    Renderer *renderer = Renderer::getInitialised();
    const Vec2i &down = selectionQuad.getPosDown();
    // Below minQuadSize the gesture is a click and picks at the press point alone. From a diagonal
    // of 20 upwards it is a rectangle, and an object found by that pick is not stored.
    if (selectionQuad.isEnabled() && selectionQuad.diagonal() < static_cast<float>(minQuadSize)) {
        if (renderer != nullptr) renderer->computeSelected(units, object, true, down, down);
        if (object != nullptr) selectedResourceObjectPos = Map::toSurfCoords(object->getMapPos());
    } else if (renderer != nullptr) {
        renderer->computeSelected(units, object, false, down, selectionQuad.getPosUp());
    }
    selectingBuilding = false;
    activeCommandType = nullptr;
    if (similarNearby && !units.empty()) appendSimilarNearby(units);

    // Ctrl is tested first, so with both keys held the units are taken out of the selection, not
    // added.
    if (isCtrlDown()) {
        selection.unSelect(units);
    } else if (isShiftDown()) {
        selection.select(units, true);
    } else {
        // Cleared before the new units go in, so a plain click on empty ground leaves nothing
        // selected.
        selection.clear();
        selection.select(units, false);
    }
}

// The units of the seed's faction and type around the seed (the first picked
// unit that moves, else the last picked) that are operative as it is.
void Gui::appendSimilarNearby(std::vector<Unit *> &units) const {
    // The list must not be empty, which the caller checks. The seed is settled before the list
    // grows, so appended units cannot change it.
    const Unit *seed = units.back();
    for (const Unit *unit : units) {
        if (unit->getType()->hasSkillClass(scMove)) {
            seed = unit;
            break;
        }
    }
    const Faction *faction = seed->getFaction();
    const Vec2i center = seed->getPos();
    // Squared distances are compared, which needs no root. With radius 20 the limit is 400: an
    // offset of (12, 15) gives 369 and is in, while (12, 16) gives exactly 400 and is out.
    const int limit = similarUnitRadius * similarUnitRadius;
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        Unit *unit = faction->getUnit(i);
        const Vec2i offset = unit->getPos() - center;
        if (offset.x * offset.x + offset.y * offset.y < limit && unit->getType() == seed->getType() &&
            unit->isOperative() == seed->isOperative()) {
            // The scan runs over the whole faction and does not skip units already picked, so the
            // list may name a unit twice.
            units.push_back(unit);
        }
    }
}

void Gui::playSelectionSound() const {
    const Unit *unit = selection.getUnit(0);
    if (unit == nullptr || gameCamera == nullptr) return;
    SoundRenderer::getInstance().playFx(unit->getType()->getSelectionSounds().getRandomSound(),
                                        unit->getCurrMidHeightVector(), gameCamera->getPos());
}

void Gui::playCommandSound() {
    // The draw that leaves out some of the sounds is made here, whereas for the selection sound
    // the caller makes it.
    if (random.randRange(0, 1) != 0) return;
    const Unit *unit = selection.getUnit(0);
    if (unit == nullptr || gameCamera == nullptr) return;
    SoundRenderer::getInstance().playFx(unit->getType()->getCommandSounds().getRandomSound(),
                                        unit->getCurrMidHeightVector(), gameCamera->getPos());
}

// --- Orders ---

bool Gui::findClickTarget(const Vec2i &screenPos, Vec2i &targetPos, const Unit *&targetUnit) {
    // Units win over a map object, and an object over bare ground. Only the unit case writes
    // targetUnit, so callers pass it in as null. The vector is a member whose capacity survives
    // clear, which spares an allocation per click.
    std::vector<Unit *> &units = clickedUnits;
    units.clear();
    Object *object = nullptr;
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->computeSelected(units, object, true, screenPos, screenPos);
    }
    // Only the bare ground case below makes the position valid again.
    validPosObjWorld = false;
    const Map *map = world->getMap();

    if (!units.empty()) {
        Unit *unit = units.back();
        // The first picked unit that can move is preferred, else the last one picked, the same
        // choice as appendSimilarNearby makes for its seed.
        for (Unit *picked : units) {
            if (picked->getType()->hasSkillClass(scMove)) {
                unit = picked;
                break;
            }
        }
        const int field = unit->getType()->getField();
        // The field selects the layer in getUnit below, so a value beyond fAir must not get that
        // far.
        if (field > fAir) throw talvor_runtime_error("Invalid field value" + std::to_string(field));
        // The cell of its footprint that holds it, so that the order names
        // the unit's own cell.
        targetPos = unit->getPos();
        const int size = unit->getType()->getSize();
        bool found = false;
        // A size 2 unit at (10, 5) is searched in the order (10, 5), (10, 6), (11, 5), (11, 6). If
        // no cell inside the map holds it, the target stays at getPos.
        for (int dx = 0; dx < size && !found; ++dx) {
            for (int dy = 0; dy < size && !found; ++dy) {
                const Vec2i cell = unit->getPos() + Vec2i(dx, dy);
                if (map->isInside(cell) && map->getCell(cell)->getUnit(field) == unit) {
                    targetPos = cell;
                    found = true;
                }
            }
        }
        highlightedUnitId = unit->getId();
        unit->resetHighlight();
        targetUnit = unit;
        return true;
    }

    if (object != nullptr) {
        highlightedResourceObjectPos = Map::toSurfCoords(object->getMapPos());
        // The object is looked up again through its stored position, so the highlight and the
        // target refer to what the map holds there. If that is nothing, the click counts as
        // invalid.
        Object *highlighted = getHighlightedResourceObject();
        if (highlighted == nullptr) return false;
        highlighted->resetHighlight();
        targetPos = resourceTargetOf(highlighted, mouseCell());
        return true;
    }

    // Written before the validity test, so callers may use the target only when the result is
    // true.
    targetPos = mouseCell();
    if (!mouseCellValid()) return false;
    validPosObjWorld = true;
    posObjWorld = targetPos;
    const Vec2i surfacePos = Map::toSurfCoords(targetPos);
    Object *ground = surfaceObjectAt(surfacePos);
    // Ground that carries a resource is highlighted too, though no object was picked, but the
    // target stays the mouse cell.
    if (ground != nullptr && ground->getResource() != nullptr) {
        highlightedResourceObjectPos = surfacePos;
        ground->resetHighlight();
    }
    return true;
}

// The cell on the clicked object's resource nearest to where the mouse is:
// the mouse cell itself when it lies on that resource, else the object's
// neighbour towards it (diagonal, then along y, then along x), else the
// object's own cell.
Vec2i Gui::resourceTargetOf(const Object *object, const Vec2i &mouse) {
    const Map *map = world->getMap();
    const Resource *resource = object->getResource();
    const ResourceType *resourceType = resource != nullptr ? resource->getType() : nullptr;
    // True for a cell inside the map whose object carries the same resource type as the clicked
    // one. It does its own bounds test, so the mouse cell and the neighbours can be passed
    // unchecked.
    const auto holds = [&](const Vec2i &cell) {
        if (!map->isInside(cell)) return false;
        const Object *there = surfaceObjectAt(Map::toSurfCoords(cell));
        return there != nullptr && there->getResource() != nullptr &&
               there->getResource()->getType() == resourceType;
    };
    if (holds(mouse)) return mouse;
    const Vec2i cell = object->getMapPos();
    // For an object at (10, 10) and the mouse at (14, 7) the step is (1, -1), and the cells tried
    // are (11, 9), (10, 9) and (11, 10). In the same column step.x is 0, so the last candidate is
    // the object's own cell.
    const Vec2i step(sign(mouse.x - cell.x), sign(mouse.y - cell.y));
    for (const Vec2i &candidate : {cell + step, cell + Vec2i(0, step.y), cell + Vec2i(step.x, 0)}) {
        if (holds(candidate)) return candidate;
    }
    posObjWorld = cell;
    return cell;
}

void Gui::orderWithoutPosition() {
    const bool queue = isShiftDown();
    // A uniform selection can share one command type. Otherwise only the class is passed on, which
    // leaves the type open for each unit. The position is a filler, as these orders need none.
    const CommandResult result =
        selection.isUniform()
            ? commander->tryGiveCommandOfType(&selection, activeCommandType, Vec2i(0, 0), nullptr, queue)
            : commander->tryGiveCommandOfClass(&selection, activeCommandClass, Vec2i(0, 0), nullptr, queue);
    // Reported before the class is reset below, since the class chooses the console line.
    reportOrderResult(activeCommandClass, result);
    activeCommandType = nullptr;
    activeCommandClass = ccStop;
}

void Gui::orderAtPosition(int x, int y, bool prepared) {
    // For a prepared order x and y are the cell itself; otherwise they are a screen position, and
    // findClickTarget replaces the target with a cell.
    Vec2i target(x, y);
    const Unit *targetUnit = nullptr;
    if (!prepared && !findClickTarget(Vec2i(x, y), target, targetUnit)) {
        console->addLangLine("InvalidPosition");
        return;
    }
    const bool queue = isShiftDown();
    CommandResult result;
    // Without a chosen building type a build command falls through to the ordinary orders by type
    // or class.
    if (isChoosingBuildingSite() && choosenBuildingType != nullptr) {
        // The site is the cell the mouse last moved over, where the ghost
        // stood, not what the click picked.
        result = commander->tryGiveCommand(&selection, activeCommandType, posObjWorld, choosenBuildingType,
                                           selectedBuildingFacing, queue);
    } else if (selection.isUniform()) {
        result = commander->tryGiveCommandOfType(&selection, activeCommandType, target, targetUnit, queue);
    } else {
        result = commander->tryGiveCommandOfClass(&selection, activeCommandClass, target, targetUnit, queue);
    }
    reportOrderResult(activeCommandClass, result);
    if (succeeded(result)) {
        // A minimap order gets the sound but no marker, since the pointer is not on the ordered
        // cell in the 3D view.
        if (!prepared) mouse3d.enable();
        playCommandSound();
    }
}

void Gui::orderDefault(const Vec2i &target, const Unit *targetUnit, bool showMarker) {
    const CommandResult result = commander->tryGiveCommand(&selection, target, targetUnit, isShiftDown());
    // Must run before resetPendingCommand. While the active class is ccStop, only the
    // "InvalidOrder" and "SomeOrdersFailed" lines can appear, as orderResultKey has no resource or
    // requirement text for it.
    reportOrderResult(activeCommandClass, result);
    if (succeeded(result)) {
        if (showMarker) mouse3d.enable();
        playCommandSound();
    }
    resetPendingCommand();
}

void Gui::reportOrderResult(CommandClass commandClass, const CommandResult &result) {
    const char *key = orderResultKey(commandClass, result.code);
    if (key != nullptr && console != nullptr) console->addLangLineWithSuffix(key, result.text);
}

void Gui::giveMeetingPoint() {
    for (const Unit *unit : selection.getUnits()) commander->trySetMeetingPoint(unit, mouseCell());
}

// --- Groups and keys ---

void Gui::groupKey(int groupIndex) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] groupIndex = %d\n", __FILE_NAME__,
                                 __FUNCTION__, __LINE__, groupIndex);
    }
    if (isCtrlDown()) {
        // Ctrl replaces the group, Ctrl and Shift add the selection to it.
        if (!selection.assignGroup(groupIndex, !isShiftDown()) && console != nullptr) {
            console->addLangLine("GroupAssignFailed");
        }
        // Leaves before the recall bookkeeping, so assigning a group does not count as the first
        // press of a double recall.
        return;
    }
    selection.recallGroup(groupIndex, !isShiftDown());
    // A second recall of the same group in time also moves the camera. With a timeout of 1500,
    // presses 900 ms apart centre it and presses 2000 ms apart do not; two in the same millisecond
    // do not either.
    if (lastGroupRecall == groupIndex) {
        const int64_t since = lastGroupRecallTime.getMillis();
        const int timeout = Config::getInstance().getInt("RecallGroupCenterCameraTimeoutMilliseconds", "1500");
        if (since > 0 && since <= timeout) focusCameraOnSelection();
    }
    // Restarted on every recall, so a third press is measured from the second and not from the
    // first.
    lastGroupRecallTime.reset();
    lastGroupRecall = groupIndex;
}

void Gui::focusCameraOnSelection() {
    // An empty selection has no position to centre on, so the camera stays where it is.
    if (selection.isEmpty() || gameCamera == nullptr) return;
    const Shared::Graphics::Vec3f position = selection.getReferencePosition();
    gameCamera->centerXZ(position.x, position.z);
}

void Gui::hotKey(SDL_KeyboardEvent key) {
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] key = [%c][%d]\n", __FILE_NAME__,
                                 __FUNCTION__, static_cast<char>(key.keysym.sym), static_cast<int>(key.keysym.sym));
    }
    const Config *keys = Config::findInstance(cfgMainKeys);
    if (keys == nullptr || game == nullptr) return;
    // The chain below stops at the first match: if two actions share a key, only the one tested
    // earlier runs.
    const auto bound = [&](const char *action) { return isKeyPressed(keys->getSDLKey(action), key); };
    if (bound("HotKeyCenterCameraOnSelection")) {
        focusCameraOnSelection();
    } else if (bound("HotKeySelectIdleHarvesterUnit")) {
        selectNextUnitOfKind(Unit::iutIdleHarvester);
    } else if (bound("HotKeySelectBuiltBuilding")) {
        selectNextUnitOfKind(Unit::iutBuiltBuilding);
    } else if (bound("HotKeyDumpWorldToLog")) {
        // The dump is made only while the system log is on; otherwise the key is matched and
        // nothing happens.
        if (systemLogOn() && world != nullptr) {
            const std::string file = world->dumpWorldToLog();
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] worldLog dumped to [%s]\n",
                                     __FILE_NAME__, __FUNCTION__, __LINE__, file.c_str());
        }
    } else if (bound("HotKeyRotateUnitDuringPlacement")) {
        if (isChoosingBuildingSite() && choosenBuildingType != nullptr && choosenBuildingType->getRotationAllowed()) {
            // Four facings in a cycle: 0, 1, 2, 3 and back to 0. resetPendingCommand puts it back
            // to 0.
            selectedBuildingFacing = (selectedBuildingFacing + 1) % 4;
        }
    } else if (bound("HotKeySelectDamagedUnit")) {
        selectNextUnitOfKind(Unit::iutDamaged);
    } else if (bound("HotKeySelectStoreUnit")) {
        selectNextUnitOfKind(Unit::iutStore);
    } else if (bound("HotKeySelectedUnitsAttack")) {
        pressCommandOfClass(ccAttack);
    } else if (bound("HotKeySelectedUnitsStop")) {
        pressCommandOfClass(ccStop);
    }
}

void Gui::selectNextUnitOfKind(int kind) {
    if (world == nullptr) return;
    const int factionIndex = world->getThisFactionIndex();
    // Checked before the selection is cleared, so a player without a faction of their own keeps
    // the current selection.
    if (factionIndex < 0 || factionIndex >= world->getFactionCount()) return;
    const auto interesting = static_cast<Unit::InterestingUnitType>(kind);
    const Unit *previous = nullptr;
    // Stepping on needs exactly one selected unit that is itself of the kind. Any other selection
    // makes the search start at the faction's first unit. It has to be read before the clear
    // below.
    if (selection.getCount() == 1 && selection.getUnit(0)->isInteresting(interesting)) {
        previous = selection.getUnit(0);
    }
    selection.clear();
    const Faction *faction = world->getFaction(factionIndex);
    bool passed = previous == nullptr;
    Unit *next = nullptr;
    for (int i = 0; i < faction->getUnitCount() && next == nullptr; ++i) {
        Unit *unit = faction->getUnit(i);
        // Units up to and including the previous one are skipped. If the faction has A, B, C, D
        // and only B and D are of the kind, B leads to D.
        if (!passed) {
            passed = unit == previous;
        } else if (unit->isInteresting(interesting)) {
            next = unit;
        }
    }
    // Wraps to the front when nothing followed the previous unit: from D back to B, or to the same
    // unit if it is the only one. It also serves when the previous unit is not in this faction's
    // list. Without a previous unit the first loop has already seen everything.
    for (int i = 0; i < faction->getUnitCount() && next == nullptr && previous != nullptr; ++i) {
        if (faction->getUnit(i)->isInteresting(interesting)) next = faction->getUnit(i);
    }
    if (next != nullptr) {
        selection.select(next);
    } else {
        // Nothing of the kind: the emptied selection tells nobody itself.
        onSelectionChanged();
    }
}

}}  // namespace Zorvan::Game
