// The world's match set-up: factions from the settings, cells, textures,
// the starting units at their start locations, and the first fog of war.

#include <cstdio>
#include <memory>
#include <string>

#include "facilities/game_util.h"
#include "game/game.h"
#include "global/game_settings.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture2d.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/faction_type.h"
#include "types/skill_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "util/streflop_math.h"
#include "util/talvor_runtime_error.h"
#include "world/surface_cell.h"
#include "world/world.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const int startSearchRadius = 100;
// One faction is a map watched by a single observer (the map preview).
const int minFactions = 1;

int nextPowerOfTwo(int value) {
    int power = 1;
    while (power < value) {
        power *= 2;
    }
    return power;
}

std::string cantPlaceMessage(const Unit *unit) {
    const Faction *faction = unit->getFaction();
    return "Unit: [" + unit->getType()->getName(false) +
           "] can't be placed, this error is caused because there\nis not enough room to put all units near their "
           "start location.\nmake a better/larger map. Faction: #" +
           std::to_string(faction->getIndex()) + " name: [" + faction->getType()->getName(false) + "]";
}

}  // namespace

void World::init(Game *matchGame, bool createUnits, bool initFactions) {
    if (matchGame == nullptr) {
        throw talvor_runtime_error("game == NULL");
    }
    game = matchGame;
    if (game->getWorld() == nullptr) {
        game->setWorld(this);
    }
    const GameSettings *settings = game->getGameSettings();
    if (!fogOfWarOverride) {
        fogOfWar = settings->getFogOfWar();
    }
    if (loadWorldNode != nullptr) {
        checkSavedWorldNode(loadWorldNode);
        timeFlow.loadGame(loadWorldNode);
    }
    if (initFactions) {
        initFactionTypes(settings);
    }
    initCells(fogOfWar);
    map.init(&tileset);
    initSplattedTextures();
    unitUpdater.init(game);
    if (loadWorldNode != nullptr) {
        unitUpdater.loadGame(loadWorldNode);
        // Every unit is read: their projectiles in flight go on.
        unitUpdater.manageRestoredProjectiles();
    }
    initMinimap();

    // A unit that finds no room does not stop the set-up: the fog is still
    // computed, then the error leaves.
    std::string unitsError;
    bool unitsErrorHadNoStackTrace = false;
    if (createUnits) {
        try {
            initUnits();
        } catch (const talvor_runtime_error &error) {
            unitsError = error.what();
            unitsErrorHadNoStackTrace = true;
        } catch (const std::exception &error) {
            unitsError = std::string("In [") + __FILE__ + "::Zorvan::Game::World::init " + std::to_string(__LINE__) +
                         "]\nerror [" + error.what() + "]\n";
        }
        if (!unitsError.empty()) {
            std::fprintf(stderr, "%s\n", unitsError.c_str());
        }
    }
    computeFow();
    if (loadWorldNode != nullptr) {
        // The saved sight and fog replace the fog step above: the saved
        // match was to recompute them only at its next tick, and units
        // choose their ways by what their team sees, so a step now would
        // lead the resumed match off the saved one's course. The minimap
        // takes its saved fog, not one rebuilt from the explored cells,
        // which would show every cell ever explored as seen now.
        map.loadGame(loadWorldNode, this);
        ++exploredFlagsEpoch;
        if (!fogOfWar) {
            showWholeMap();
        }
        if (!minimap.loadGame(loadWorldNode)) {
            // A join save holds no fog of this team: it is drawn from the
            // sight just read, which the next step would draw, and shown at
            // once, whether or not the match runs on from here (a match
            // paused for another joiner does not).
            drawLoadedSightIntoMinimap();
            minimap.showFowTarget();
        }
    }
    if (frameCount > 1) {
        minimap.updateFowTex(1.0f);
    }
    if (!unitsError.empty()) {
        throw talvor_runtime_error(unitsError, unitsErrorHadNoStackTrace);
    }
}

void World::initMinimap() {
    minimap.init(map.getW(), map.getH(), &map, &tileset, getGameSettings(), fogOfWar);
    fogOfWarMinimap = &minimapFog;
}

void World::initFactionTypes(const GameSettings *settings) {
    if (settings == nullptr) {
        throw talvor_runtime_error("gs == NULL");
    }
    if (techTree == nullptr) {
        throw talvor_runtime_error("techTree == NULL");
    }
    if (!factions.empty()) {
        throw talvor_runtime_error("The factions of this match were set up already");
    }
    const int factionCount = settings->getFactionCount();
    if (factionCount > map.getMaxPlayers()) {
        throw talvor_runtime_error("This map only supports " + std::to_string(map.getMaxPlayers()) +
                                   " players, factionCount is " + std::to_string(factionCount));
    }
    if (factionCount < minFactions || factionCount > GameSettings::slotCount) {
        throw talvor_runtime_error("A match needs " + std::to_string(minFactions) + " to " +
                                   std::to_string(GameSettings::slotCount) + " factions, factionCount is " +
                                   std::to_string(factionCount));
    }
    const int localFaction = Shared::Util::headlessMode ? -1 : settings->getThisFactionIndex();
    if (localFaction < -1 || localFaction >= factionCount) {
        throw talvor_runtime_error("thisFactionIndex " + std::to_string(localFaction) + " is outside the " +
                                   std::to_string(factionCount) + " factions");
    }
    // Every slot is checked before any faction exists, so that a refused
    // set-up leaves no half-made match behind.
    for (int i = 0; i < factionCount; ++i) {
        const int team = settings->getTeam(i);
        if (team < 0 || team > Faction::observerTeam) {
            throw talvor_runtime_error("Slot " + std::to_string(i) + " has team " + std::to_string(team) +
                                       ", outside 0.." + std::to_string(Faction::observerTeam));
        }
        const int location = settings->getStartLocationIndex(i);
        if (location < 0 || location >= map.getMaxPlayers()) {
            throw talvor_runtime_error("Slot " + std::to_string(i) + " has start location " +
                                       std::to_string(location) + ", outside the map's " +
                                       std::to_string(map.getMaxPlayers()));
        }
        if (techTree->getTypeByName(settings->getFactionTypeName(i)) == nullptr) {
            throw talvor_runtime_error("ft == NULL");
        }
    }
    thisFactionIndex = localFaction;
    stats.init(factionCount, thisFactionIndex, settings->getDescription(), settings->getTech());
    for (int i = 0; i < factionCount; ++i) {
        addFaction();
    }
    for (int i = 0; i < factionCount; ++i) {
        const FactionType *factionType = techTree->getTypeByName(settings->getFactionTypeName(i));
        factions[i]->init(factionType, settings->getFactionControl(i), techTree, this, i, settings->getTeam(i),
                          settings->getStartLocationIndex(i), i == thisFactionIndex, settings->getDefaultResources(),
                          loadWorldNode);
        recordSlotInStats(*settings, i);
    }
    if (loadWorldNode != nullptr) {
        loadSavedWorldValues(loadWorldNode);
    }
    thisTeamIndex = Shared::Util::headlessMode || thisFactionIndex < 0 ? -1 : factions[thisFactionIndex]->getTeam();
    // A saved faction reads its team after its units stood in their cells.
    refreshTeamKeyedState();
}

void World::recordSlotInStats(const GameSettings &settings, int factionIndex) {
    const Faction *faction = factions[factionIndex].get();
    stats.setTeam(factionIndex, settings.getTeam(factionIndex));
    stats.setFactionTypeName(factionIndex, formatNameForDisplay(settings.getFactionTypeName(factionIndex)));
    stats.setPersonalityType(factionIndex, faction->getType()->getPersonalityType());
    stats.setControl(factionIndex, settings.getFactionControl(factionIndex));
    // Index 5 is the plain amount: 1.0.
    stats.setResourceMultiplier(factionIndex,
                                static_cast<float>(settings.getResourceMultiplierIndex(factionIndex) + 5) * 0.1f);
    stats.setPlayerName(factionIndex, settings.getNetworkPlayerName(factionIndex));
    if (faction->getTexture() != nullptr) {
        stats.setPlayerColor(factionIndex, faction->getTexture()->getPixmap()->getPixel3f(0, 0));
    }
}

void World::showWholeMap() {
    for (int sx = 0; sx < map.getSurfaceW(); ++sx) {
        for (int sy = 0; sy < map.getSurfaceH(); ++sy) {
            SurfaceCell *cell = map.getSurfaceCell(sx, sy);
            for (int team = 0; team < Faction::observerTeam; ++team) {
                cell->setVisible(team, true);
            }
            cell->setExplored(Faction::observerTeam, true);
            cell->setVisible(Faction::observerTeam, true);
        }
    }
}

void World::initCells(bool fogOfWarOn) {
    const GameSettings *settings = getGameSettings();
    const bool mapExplored = settings != nullptr && (settings->getFlagTypes1() & flagMapExplored) != 0;
    const int surfaceW = map.getSurfaceW();
    const int surfaceH = map.getSurfaceH();
    // The fog texture's side: the smallest power of two not below the
    // surface's.
    const float fowW = static_cast<float>(nextPowerOfTwo(surfaceW) - 1);
    const float fowH = static_cast<float>(nextPowerOfTwo(surfaceH) - 1);
    ++exploredFlagsEpoch;
    for (int x = 0; x < surfaceW; ++x) {
        for (int y = 0; y < surfaceH; ++y) {
            SurfaceCell *cell = map.getSurfaceCell(x, y);
            if (cell->getObject() != nullptr) {
                cell->getObject()->initParticles();
            }
            cell->setFowTexCoord(Shared::Graphics::Vec2f(fowW > 0.0f ? static_cast<float>(x) / fowW : 0.0f,
                                                         fowH > 0.0f ? static_cast<float>(y) / fowH : 0.0f));
            for (int team = 0; team < Faction::observerTeam; ++team) {
                cell->setExplored(team, mapExplored);
                cell->setVisible(team, !fogOfWarOn);
            }
            cell->setExplored(Faction::observerTeam, true);
            cell->setVisible(Faction::observerTeam, true);
        }
    }
}

void World::initSplattedTextures() {
    // A world whose tileset was never loaded (content tools, tests) has no
    // ground images to blend.
    bool anySurfaceImage = false;
    for (int type = 0; type < Tileset::surfCount; ++type) {
        anySurfaceImage = anySurfaceImage || tileset.getSurfaceImageCount(type) > 0;
    }
    if (!anySurfaceImage) {
        return;
    }
    for (int x = 0; x + 1 < map.getSurfaceW(); ++x) {
        for (int y = 0; y + 1 < map.getSurfaceH(); ++y) {
            SurfaceCell *cell = map.getSurfaceCell(x, y);
            Shared::Graphics::Vec2f coord(0.0f, 0.0f);
            const Shared::Graphics::Texture2D *texture = nullptr;
            tileset.addSurfaceTexture(cell->getSurfaceType(), map.getSurfaceCell(x + 1, y)->getSurfaceType(),
                                      map.getSurfaceCell(x, y + 1)->getSurfaceType(),
                                      map.getSurfaceCell(x + 1, y + 1)->getSurfaceType(), coord, texture, y, x);
            cell->setSurfTexCoord(coord);
            cell->setSurfaceTexture(texture);
        }
    }
}

void World::initUnits() {
    if (loadWorldNode != nullptr) {
        for (const auto &faction : factions) {
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                faction->getUnit(i)->exploreCells(false);
            }
        }
        // The restored units stand on the terrain the map's preparation
        // has just computed normals and cell heights for, and moved no
        // vertex since: computed again, they would come out the same. The
        // saved map's restore computes them for its changed cells.
        return;
    }
    const GameSettings *settings = getGameSettings();
    for (const auto &faction : factions) {
        const FactionType *factionType = faction->getType();
        for (int pair = 0; pair < factionType->getStartingUnitCount(); ++pair) {
            const UnitType *unitType = factionType->getStartingUnit(pair);
            for (int n = 0; n < factionType->getStartingUnitAmount(pair); ++n) {
                if (settings != nullptr && settings->getPathFinderType() != 0) {
                    throw talvor_runtime_error("detected unsupported pathfinder type!");
                }
                Unit *unit = new Unit(getNextUnitId(faction.get()), new UnitPathBasic(), Vec2i(0, 0), unitType,
                                      faction.get(), &map, 0);
                placeUnitAtLocation(map.getStartLocation(faction->getStartLocationIndex()), unit, true);
            }
        }
    }
    for (const auto &faction : factions) {
        faction->limitResourcesToStore();
    }
    map.computeNormals();
    map.computeInterpolatedHeights();
}

void World::placeUnitAtLocation(const Vec2i &location, Unit *unit, bool spaced) {
    std::unique_ptr<Unit> owned(unit);
    if (!placeUnit(location, startSearchRadius, unit, spaced, false)) {
        // It belongs to nobody yet: it goes with the error.
        throw talvor_runtime_error(cantPlaceMessage(unit));
    }
    owned.release()->create(true);
    unit->born(nullptr);
    if (unit->getType()->hasSkillClass(scBeBuilt)) {
        map.flattenTerrain(unit);
    }
}

void World::initUnitsForScenario() {
    for (const auto &faction : factions) {
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            Unit *unit = faction->getUnit(i);
            if (unit == nullptr) {
                throw talvor_runtime_error("unit == NULL");
            }
            placeKeptUnit(faction.get(), unit);
        }
    }
    map.computeNormals();
    map.computeInterpolatedHeights();
}

void World::placeKeptUnit(Faction *faction, Unit *unit) {
    const Vec2i location = map.getStartLocation(faction->getStartLocationIndex());
    if (!placeUnit(location, startSearchRadius, unit, true, false)) {
        // The unit stays with its faction, which frees it when it ends.
        throw talvor_runtime_error(cantPlaceMessage(unit));
    }
    map.occupyUnitCells(unit, unit->getPos(), false, false);
    unit->setCurrSkill(scStop);
    if (unit->getType()->hasSkillClass(scBeBuilt)) {
        map.flattenTerrain(unit);
    }
    // Its record of explored cells went with the last map.
    unit->forgetExploredCells();
    unit->exploreCells(true);
}

Unit *World::nearestStore(const Vec2i &pos, int factionIndex, const ResourceType *resourceType) const {
    checkFactionIndex(factionIndex, "nearestStore");
    float bestDistance = 1000000.0f;
    Unit *best = nullptr;
    const Faction *faction = factions[factionIndex].get();
    for (int i = 0; i < faction->getUnitCount(); ++i) {
        Unit *unit = faction->getUnit(i);
        if (unit == nullptr) {
            continue;
        }
        const Vec2i d = pos - unit->getPos();
        const float distance = Shared::Util::streflopSqrtf(static_cast<float>(d.x * d.x + d.y * d.y));
        if (distance < bestDistance && unit->getType()->getStore(resourceType) > 0 && unit->isOperative()) {
            bestDistance = distance;
            best = unit;
        }
    }
    return best;
}

}}  // namespace Zorvan::Game
