// The interface's side of the panel: filling it from the selection, the info
// text of the hovered cell, and the presses on its cells.

#include <climits>
#include <string>

#include "game/commander.h"
#include "game/game.h"
#include "global/lang.h"
#include "gui/gui.h"
#include "platform/common/display_queries.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "type_instances/upgrade_manager.h"
#include "types/build_command_type.h"
#include "types/build_skill_type.h"
#include "types/command_type.h"
#include "types/resource_type.h"
#include "types/total_upgrade.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;

namespace {

// A caller that leaves the language out passes an empty string on to Lang. Only
// buildingCellInfoText names a language of its own.
std::string text(const char *key, const std::string &language = "") {
    return Lang::getInstance().getString(key, language);
}

// Gives null for a null command and for a class other than ccBuild, so callers can pass
// activeCommandType unchecked. The class test is what makes the static_cast valid.
const BuildCommandType *asBuild(const CommandType *commandType) {
    return commandType != nullptr && commandType->getClass() == ccBuild
               ? static_cast<const BuildCommandType *>(commandType)
               : nullptr;
}

// The unit type a produce or morph command makes, else null.
const UnitType *producedUnitType(const CommandType *commandType) {
    // An upgrade or build command gives null here even when it has a produced type. The command
    // itself must not be null, while a produced type that is not a unit type becomes null through
    // the dynamic_cast.
    if (commandType->getClass() != ccProduce && commandType->getClass() != ccMorph) return nullptr;
    return dynamic_cast<const UnitType *>(commandType->getProducedType());
}

// A command whose requirements the unit's own faction does not meet counts as absent, and the
// search goes on to later commands of the same class.
bool hasCommandOfClassWithRequirements(const Unit *unit, CommandClass commandClass) {
    const UnitType *type = unit->getType();
    for (int i = 0; i < type->getCommandTypeCount(); ++i) {
        const CommandType *commandType = type->getCommandType(i);
        if (commandType != nullptr && commandType->getClass() == commandClass &&
            unit->getFaction()->reqsOk(commandType)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Without a game the answer is yes. With one, the game decides whether names, descriptions and
// requirement texts are asked for in their translated form.
bool Gui::translated() const { return game == nullptr || game->allowNativeLanguageTechtree(); }

void Gui::refreshPanel() {
    // Nothing draws the panel without a window, and the content has no
    // pictures to fill it with.
    if (game == nullptr || Shared::Util::headlessMode) return;
    // The panel is rebuilt from empty on each call, so the fill methods below only set the cells
    // they use and never have to erase an old one.
    display.clear();
    const Object *object = selectedResourceObject();
    // A selected resource is shown only while no unit is selected. With neither, the else branch
    // runs but fills nothing: its loop has no units and isCommandable is false for an empty
    // selection.
    if (selection.isEmpty() && object != nullptr && object->getResource() != nullptr) {
        const Resource *resource = object->getResource();
        display.setTitle(resource->getType()->getName(translated()));
        display.setText(text("Amount") + ": " + std::to_string(resource->getAmount()) + " / " +
                        std::to_string(resource->getType()->getDefaultAmount()));
        display.setUpImage(0, resource->getType()->getImage());
    } else {
        if (selection.getCount() == 1) {
            const Unit *unit = selection.getUnit(0);
            display.setTitle(unit->getFullName(translated()));
            display.setText(unit->getDesc(translated()));
            display.setProgressBar(unit->getProductionPercent());
        }
        // A selection limit set beyond the panel's cells shows what fits.
        for (int i = 0; i < selection.getCount() && i < Display::upCellCount; ++i) {
            const Unit *unit = selection.getUnit(i);
            if (unit == nullptr) throw talvor_runtime_error("unit == NULL");
            if (unit->getType() == nullptr) throw talvor_runtime_error("unit->getType() == NULL");
            if (unit->getType()->getImage() == nullptr) throw talvor_runtime_error("unit->getType()->getImage()");
            display.setUpImage(i, unit->getType()->getImage());
        }
        // activePos outlives the clear above, so the cell of a pending command is marked again
        // after every refill.
        if (commandPending()) display.setDownSelectedPos(activePos);
        if (selection.isCommandable()) {
            // isCommandable is false for an empty selection, so first is not null in this block.
            const Unit *first = selection.getUnit(0);
            if (!selectingBuilding) {
                if (selection.isCancelable()) display.setDownImage(cancelPos, first->getType()->getCancelImage());
                if (selection.isMeetable()) {
                    display.setDownImage(meetingPointPos, first->getType()->getMeetingPointImage());
                }
                // A mixed selection gets one cell for each command class its units share. A
                // uniform one gets the commands of its type, but none while its first unit is
                // still being built; cancel and meeting point are set above in both cases.
                if (!selection.isUniform()) {
                    fillCommonCommandCells();
                } else if (first->isBuilt()) {
                    fillUnitCommandCells(first);
                }
            } else if (asBuild(activeCommandType) != nullptr) {
                // While a building is being chosen, the cells hold buildings instead of commands.
                // The asBuild test before this call is needed because fillBuildingCells uses the
                // build command without checking it.
                fillBuildingCells(first);
            }
        }
    }
    if (!selectionQuad.isEnabled() && !selectingPos) {
        // The text under a resting pointer follows the refilled panel: a
        // button gone with its unit, or another selection's, takes it along.
        refreshPanelInfoText(hoveredCellStillShown());
    }
}

// Tests the remembered hover cell against the panel as it has just been filled, so it must run
// after the fill methods. lastPosDisplay may index a portrait or a command cell, and only
// hoveringUpImage tells which, so the two must be read and changed together.
int Gui::hoveredCellStillShown() {
    if (lastPosDisplay == Display::invalidPos) return Display::invalidPos;
    const bool shown =
        hoveringUpImage ? display.getUpImage(lastPosDisplay) != nullptr : isUsableCommandCell(lastPosDisplay);
    if (!shown) hoveringUpImage = false;
    return shown ? lastPosDisplay : Display::invalidPos;
}

void Gui::fillUnitCommandCells(const Unit *first) {
    const UnitType *type = first->getType();
    const Faction *faction = first->getFaction();
    int morphs = 0;
    for (int i = 0; i < type->getCommandTypeCount(); ++i) {
        const CommandType *commandType = type->getCommandType(i);
        if (commandType == nullptr) continue;
        const bool morph = commandType->getClass() == ccMorph;
        // morphs is handed over before it is raised, so the first morph command is number 0 and
        // the second number 1. It is raised even when the morph gets no cell, which keeps the
        // numbers of later morphs in step with their order in the type.
        const int cell = Display::commandCellIndex(i, morph, morphs);
        if (morph) ++morphs;
        if (cell == Display::invalidPos) continue;
        display.setDownImage(cell, commandType->getImage());
        // The stored type and class are what hovering and pressing read back later. A cell with a
        // picture but neither of them is not usable, apart from cancel and meeting point.
        display.setCommandType(cell, commandType);
        display.setCommandClass(cell, commandType->getClass());

        Display::CommandCellState state;
        state.requirementsMet = faction->reqsOk(commandType);
        const ProducibleType *produced = commandType->getProducedType();
        // The counts are only worked out once the requirements are met. Otherwise the state keeps
        // its default values and requirementsMet alone tells the colour function that the command
        // is unavailable.
        if (state.requirementsMet && produced != nullptr) {
            state.produces = true;
            state.producesUnit = commandType->getClass() == ccProduce || morph;
            const int affordable = faction->getAmountOfProducible(produced, commandType);
            // An amount of INT_MAX is handed on as -1, while real counts pass unchanged: 0 stays 0
            // and 5 stays 5.
            state.affordableCount = affordable == INT_MAX ? -1 : affordable;
            state.selectedCount = selection.getCount();
            // Only a produce or morph command that makes a unit has a unit cap to compare with.
            // Both numbers are needed for that, the type's maximum and how many the faction has
            // now.
            if (const UnitType *unitType = producedUnitType(commandType)) {
                state.maxUnitCount = unitType->getMaxUnitCount();
                state.unitsOfType = faction->countUnitsOfType(unitType);
            }
        }
        display.setDownImageColor(cell, Display::commandCellColor(state));
    }
}

// Shown classes are packed from cell 0 in the order of the enum, without gaps: if three classes
// pass, they take cells 0, 1 and 2. Only the class is stored, not a command type, because the
// units' types may each have a different command for it.
void Gui::fillCommonCommandCells() {
    const Unit *first = selection.getUnit(0);
    const Unit *attacker = selection.getUnitFromCommandClass(ccAttack);
    int cell = 0;
    for (int i = 0; i < ccCount; ++i) {
        const CommandClass commandClass = static_cast<CommandClass>(i);
        bool shown = false;
        // Attack is offered as soon as one unit has an attack command, without testing its
        // requirements. Build is never offered to a mixed selection, and any other class must be
        // available to every unit.
        if (commandClass == ccAttack) {
            shown = attacker != nullptr;
        } else if (commandClass != ccBuild) {
            shown = true;
            for (const Unit *unit : selection.getUnits()) {
                shown = shown && hasCommandOfClassWithRequirements(unit, commandClass);
            }
        }
        if (!shown) continue;
        // The first unit may have no attack at all, so the attack picture comes from the unit that
        // was found to have one.
        const UnitType *imageType = commandClass == ccAttack ? attacker->getType() : first->getType();
        const CommandType *commandType = imageType->getFirstCommandTypeOfClass(commandClass);
        display.setDownImage(cell, commandType != nullptr ? commandType->getImage() : nullptr);
        display.setCommandClass(cell, commandClass);
        ++cell;
    }
}

// The active command must be a build command, which refreshPanel has checked. No command type or
// class is stored for these cells: the cell number itself is the index into the command's building
// list.
void Gui::fillBuildingCells(const Unit *first) {
    const BuildCommandType *build = asBuild(activeCommandType);
    const Faction *faction = first->getFaction();
    // The return cell is the last one; buildings beyond the cells before it
    // are not offered.
    for (int j = 0; j < build->getBuildingCount() && j < cancelPos; ++j) {
        const UnitType *building = build->getBuilding(j);
        display.setDownImage(j, building->getImage());
        // White, grey without the requirements, red when it cannot be paid
        // even once: a command cell's tint without the producers' count.
        Display::CommandCellState state;
        state.requirementsMet = faction->reqsOk(building);
        state.produces = true;
        const int affordable = faction->getAmountOfProducible(building, build);
        state.affordableCount = affordable == INT_MAX ? -1 : affordable;
        display.setDownImageColor(j, Display::commandCellColor(state));
    }
    // The same cell and picture that cancel orders in the command view lead back to that view
    // here.
    display.setDownImage(cancelPos, first->getType()->getCancelImage());
}

std::string Gui::selectionOrdersText() const {
    // The emptiness test cannot be left to isUniform, which is true for an empty selection;
    // getUnit(0) below would then be null.
    if (selection.isEmpty() || !selection.isUniform()) return "";
    // A unit that cannot be commanded shows its orders only to an observer. The first unit's queue
    // stands for the whole uniform selection.
    if (!selection.isCommandable() && !selection.isObserver()) return "";
    return selection.getUnit(0)->getQueuedCommandsDesc(translated());
}

void Gui::refreshPanelInfoText(int panelCell) {
    // The cell is remembered even when no text comes of it, since a later refreshPanel starts from
    // lastPosDisplay to decide what is under the resting pointer.
    lastPosDisplay = panelCell;
    // The orders text is the fallback. It is set first and replaced at the end only if the hovered
    // cell has a text of its own.
    display.setInfoText(selectionOrdersText());
    if (hoveringUpImage || panelCell == Display::invalidPos || !selection.isCommandable()) return;
    std::string info;
    if (!selectingBuilding) {
        if (panelCell == cancelPos) {
            info = text("Cancel");
        } else if (panelCell == meetingPointPos) {
            info = text("MeetingPoint");
        } else {
            info = commandCellInfoText(panelCell);
        }
    } else if (panelCell == cancelPos) {
        info = text("Return");
    } else {
        info = buildingCellInfoText(panelCell);
    }
    if (!info.empty()) display.setInfoText(info);
}

std::string Gui::commandCellInfoText(int panelCell) const {
    const Unit *first = selection.getUnit(0);
    // The cells of a mixed selection carry only a class, so the text is built from the first
    // command of that class. The owner is picked as in fillCommonCommandCells, so text and picture
    // come from the same unit type.
    if (!selection.isUniform()) {
        const CommandClass commandClass = display.getCommandClass(panelCell);
        if (commandClass == ccNull) return "";
        const Unit *owner = commandClass == ccAttack ? selection.getUnitFromCommandClass(ccAttack) : first;
        const CommandType *commandType =
            owner != nullptr ? owner->getType()->getFirstCommandTypeOfClass(commandClass) : nullptr;
        if (commandType == nullptr) return "";
        return text("CommonCommand") + ": " + commandType->toString(true);
    }
    const CommandType *commandType = display.getCommandType(panelCell);
    if (commandType == nullptr) return "";
    const Faction *faction = first->getFaction();
    // An available command is described with the first unit's upgrades counted in. From here on
    // the command is unavailable, and the text lists its requirements, headed by a reason where
    // one is known.
    if (faction->reqsOk(commandType)) return commandType->getDesc(first->getTotalUpgrade(), translated());
    std::string prefix;
    if (commandType->getClass() == ccUpgrade) {
        // The ccUpgrade class makes this cast valid. An upgrade in progress and one already
        // finished get different headings; in neither case is the requirement list left out.
        const UpgradeType *upgrade = static_cast<const UpgradeCommandType *>(commandType)->getProducedUpgrade();
        if (faction->getUpgradeManager()->isUpgrading(upgrade)) {
            prefix = text("Upgrading") + "\n\n";
        } else if (faction->getUpgradeManager()->isUpgraded(upgrade)) {
            prefix = text("AlreadyUpgraded") + "\n\n";
        }
    } else if (const UnitType *unitType = producedUnitType(commandType)) {
        if (faction->isUnitLocked(unitType)) prefix = text("LockedByScenario") + "\n\n";
    }
    return prefix + commandType->getReqDesc(translated());
}

std::string Gui::buildingCellInfoText(int panelCell) const {
    const BuildCommandType *build = asBuild(activeCommandType);
    // Only the upper bound is tested, because isUsableCommandCell has already refused negative
    // cells before a hover gets this far.
    if (build == nullptr || panelCell >= build->getBuildingCount()) return "";
    const Unit *first = selection.getUnit(0);
    const UnitType *building = build->getBuilding(panelCell);
    if (first->getFaction()->isUnitLocked(building)) {
        return text("LockedByScenario") + "\n\n" + building->getReqDesc(translated());
    }
    // The labels must be in the same language as the requirement text appended to them, so they
    // fall back to English whenever that text is not translated.
    const std::string language = translated() ? Lang::getInstance().getLanguage() : "english";
    const int speed = build->getBuildSkillType()->getSpeed();
    // The build time shown holds for the first selected unit: its upgrades supply the production
    // speed that is combined with the build skill's speed and the building's production time.
    return Display::buildingInfoText(text("BuildSpeed", language), text("TimeSteps", language),
                                     text("Time", language), building->getProductionTime(), speed,
                                     first->getTotalUpgrade()->getProdSpeed(), building->getReqDesc(translated()));
}

bool Gui::isUsableCommandCell(int cell) const {
    // The range test comes first so that the display is not asked for a picture outside its cells.
    // A cell without a picture is unusable, which lets the fill methods decide what can be hovered
    // and pressed.
    if (cell < 0 || cell >= Display::downCellCount || display.getDownImage(cell) == nullptr ||
        !selection.isCommandable()) {
        return false;
    }
    if (selectingBuilding) {
        const BuildCommandType *build = asBuild(activeCommandType);
        // With a build command that has 4 buildings, cells 0 to 3 and the return cell are usable.
        return cell == cancelPos || build == nullptr || cell < build->getBuildingCount();
    }
    if (cell == cancelPos) return selection.isCancelable();
    if (cell == meetingPointPos) return selection.isMeetable();
    // Either entry is enough: a mixed selection's cells have a class but no command type, while a
    // uniform selection's cells have both.
    return display.getCommandClass(cell) != ccNull || display.getCommandType(cell) != nullptr;
}

// Command cells are tried before portraits. The returned number alone does not say which kind was
// hit, so callers must read hoveringUpImage after this call and before the next one.
int Gui::panelCellAt(int x, int y) {
    hoveringUpImage = false;
    const int cell = display.computeDownIndex(x, y);
    if (isUsableCommandCell(cell)) return cell;
    const int portrait = display.computeUpIndex(x, y);
    if (portrait == Display::invalidPos) return Display::invalidPos;
    hoveringUpImage = true;
    return portrait;
}

// Although it only answers a question, this call also updates hoveringUpImage through panelCellAt.
bool Gui::mouseValid(int x, int y) { return panelCellAt(x, y) != Display::invalidPos; }

void Gui::mouseMoveDisplay(int x, int y) { refreshPanelInfoText(panelCellAt(x, y)); }

void Gui::mouseMoveOutsideDisplay() { refreshPanelInfoText(Display::invalidPos); }

void Gui::mouseDownLeftDisplay(int x, int y) {
    // A pending position takes the next click in the view, not on the panel.
    if (game == nullptr || commandPending()) return;
    const int cell = panelCellAt(x, y);
    if (cell != Display::invalidPos) {
        if (hoveringUpImage) {
            // The portrait's cell number is the unit's index in the selection. getUnit gives null
            // for an index past its end, and the press then changes nothing.
            Unit *unit = selection.getUnit(cell);
            if (unit != nullptr) {
                // Control keeps only the units of the pressed type, shift takes the one unit out,
                // and a plain press selects it alone. With both keys held, control wins.
                if (Shared::PlatformCommon::isKeyDown(Shared::PlatformCommon::keyControl)) {
                    selection.keepOnlyTypeOf(unit);
                } else if (Shared::PlatformCommon::isKeyDown(Shared::PlatformCommon::keyShift)) {
                    selection.unSelect(cell);
                } else {
                    // The unit was fetched before this because its index means nothing once the
                    // list is empty. The clear is needed since select adds to what is held and
                    // refuses everything once the selection is full.
                    selection.clear();
                    selection.select(unit);
                }
            }
        } else if (!selection.isCommandable()) {
            resetPendingCommand();
        } else if (!selectingBuilding) {
            pressPanelCommand(cell);
        } else if (cell == cancelPos) {
            resetPendingCommand();
        } else {
            pressBuildingCell(cell);
        }
    }
    refreshPanel();
}

// Chooses the building but gives no order yet: it leaves a position pending, and the next click in
// the view supplies it.
void Gui::pressBuildingCell(int panelCell) {
    const BuildCommandType *build = asBuild(activeCommandType);
    if (build == nullptr || panelCell < 0 || panelCell >= build->getBuildingCount()) return;
    const UnitType *building = build->getBuilding(panelCell);
    const Unit *first = selection.getUnit(0);
    // Ownership and requirements are tested at the press itself, whatever colour the cell has. A
    // refused press changes nothing, so the choice of buildings stays open.
    if (first == nullptr || !selection.isOwnOrSharedUnit(first) || !first->getFaction()->reqsOk(building)) return;
    choosenBuildingType = building;
    selectingPos = true;
    selectedBuildingFacing = 0;
    activePos = panelCell;
}

// Finds the command whose click count decides how a press goes on. It goes by class, because a
// mixed selection has no active command type, and for attack it asks the first unit that can
// attack, as the front unit may not be able to.
const CommandType *Gui::decidingCommandType() const {
    const Unit *owner =
        activeCommandClass == ccAttack ? selection.getUnitFromCommandClass(ccAttack) : selection.getUnit(0);
    return owner != nullptr ? owner->getType()->getFirstCommandTypeOfClass(activeCommandClass) : nullptr;
}

// A press ends in one of several ways: an order goes out at once, the building choice opens, a
// position or meeting point becomes pending, or the active command is dropped because it is not
// available.
void Gui::pressPanelCommand(int panelCell) {
    if (selection.isEmpty()) return;
    // Cancel and meeting point are handled before any lookup, since refreshPanel stores neither a
    // command type nor a class for their cells.
    if (panelCell == cancelPos) {
        commander->tryCancelCommand(&selection);
        return;
    }
    if (panelCell == meetingPointPos) {
        activePos = meetingPointPos;
        selectingMeetingPoint = true;
        return;
    }
    // Kept apart from panelCell because cycling through attacks can move the press to another
    // cell, and that one must be marked as active.
    int pressed = panelCell;
    if (selection.isUniform()) {
        const CommandType *commandType = display.getCommandType(panelCell);
        const Faction *faction = selection.getUnit(0)->getFaction();
        if (activeCommandClass == ccAttack && activeCommandType != nullptr) {
            // Another attack cell while an attack is pending: the next attack
            // command after the pending one, so that presses cycle.
            const int activeId = activeCommandType->getId();
            const int count = selection.getUnit(0)->getType()->getCommandTypeCount();
            // Starting at step 1 leaves out the pending command, and the remainder wraps the
            // search round: with 5 commands and id 3 pending, cells 4, 0, 1 and 2 are tried. If
            // none of them fits, the pressed cell's own command stands.
            for (int step = 1; step < count; ++step) {
                const int cell = (activeId + step) % count;
                const CommandType *candidate = display.getCommandType(cell);
                if (candidate != nullptr && candidate->getClass() == ccAttack && faction->reqsOk(candidate)) {
                    commandType = candidate;
                    pressed = cell;
                    break;
                }
            }
        }
        // An empty cell or an unavailable command drops the active command rather than leaving the
        // previous one in place.
        if (commandType == nullptr || !faction->reqsOk(commandType)) {
            activeCommandType = nullptr;
            activeCommandClass = ccStop;
            return;
        }
        activeCommandType = commandType;
        activeCommandClass = commandType->getClass();
    } else {
        // A mixed selection is ordered by class alone. With no command type set, the build branch
        // below cannot be taken.
        activeCommandType = nullptr;
        activeCommandClass = display.getCommandClass(panelCell);
    }
    const CommandType *deciding = decidingCommandType();
    // Build is tested before the click count because the building has to be chosen first; the
    // position only becomes pending in pressBuildingCell.
    if (activeCommandType != nullptr && activeCommandType->getClass() == ccBuild) {
        selectingBuilding = true;
    } else if (deciding != nullptr && deciding->getClicks() == oneClick) {
        // A one-click command has no target, so the last position is marked invalid before the
        // order goes out.
        validPosObjWorld = false;
        orderWithoutPosition();
    } else if (deciding != nullptr) {
        selectingPos = true;
        activePos = pressed;
    }
}

void Gui::pressCommandOfClass(CommandClass commandClass) {
    // The search runs over the panel's cells, not the unit type's commands, so a command without a
    // cell cannot be reached this way. Only the first match is pressed.
    for (int i = 0; i < Display::downCellCount; ++i) {
        const CommandType *commandType = display.getCommandType(i);
        if ((commandType != nullptr && commandType->getClass() == commandClass) ||
            display.getCommandClass(i) == commandClass) {
            pressPanelCommand(i);
            break;
        }
    }
    refreshPanel();
}

}}  // namespace Zorvan::Game
