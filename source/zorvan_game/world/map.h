#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/particle_math.h"
#include "types/field.h"
#include "util/checksum.h"
#include "world/cell.h"
#include "world/cell_pos.h"
#include "world/surface_cell.h"
#include "world/unit_presence_grid.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Object;
class ResourceType;
class Selection;
class TechTree;
class Tileset;
class Unit;
class UnitType;
class World;

// The ground a match is simulated on: a surface grid of height samples and a
// cell grid of twice its resolution on which units stand. Besides the grid
// this class is where the map file's contents (title, water, heights, start
// locations) live; the loader fills them.
//
// No lock: the cells change only on the main thread, and worker threads read
// them only while the main thread waits for them.
class Map {
public:
    static constexpr int cellScale = 2;

    // Memos of the movement tests, owned by their caller (one per thread):
    // from -> to -> size -> field, and from -> to -> team -> size -> field.
    typedef std::map<int, std::map<int, bool>> SizeFieldCache;
    typedef std::map<Vec2i, std::map<Vec2i, SizeFieldCache, CellPosLess>, CellPosLess> MoveCache;
    typedef std::map<Vec2i, std::map<Vec2i, std::map<int, SizeFieldCache>, CellPosLess>, CellPosLess> TeamMoveCache;

    Map() = default;
    Map(const Map &) = delete;
    Map &operator=(const Map &) = delete;

    // --- The map file's values (filled by the loader) ---
    const std::string &getTitle() const { return title; }
    void setTitle(const std::string &value) { title = value; }
    float getWaterLevel() const { return waterLevel; }
    // The water level and the height factor decide which cells lie under
    // water.
    void setWaterLevel(float value) {
        waterLevel = value;
        refreshUnderWaterCells();
    }
    float getHeightFactor() const { return heightFactor; }
    void setHeightFactor(float value) {
        heightFactor = value;
        refreshUnderWaterCells();
    }
    float getCliffLevel() const { return cliffLevel; }
    void setCliffLevel(float value) { cliffLevel = value; }
    int getCameraHeight() const { return cameraHeight; }
    void setCameraHeight(int value) { cameraHeight = value; }
    float getMaxMapHeight() const { return maxMapHeight; }
    void setMaxMapHeight(float value) { maxMapHeight = value; }
    const std::string &getMapFile() const { return mapFile; }
    void setMapFile(const std::string &value) { mapFile = value; }
    const Shared::Util::Checksum &getChecksumValue() const { return checksumValue; }
    void setChecksumValue(const Shared::Util::Checksum &value) { checksumValue = value; }

    // --- The grids ---
    // Allocates both grids for a surface of surfaceW x surfaceH samples (each
    // at least 1 and at most 4096), every cell and surface cell new. Raises
    // talvor_runtime_error for other sizes and leaves the map as it was.
    void initGrid(int surfaceWidth, int surfaceHeight);
    int getW() const { return w; }
    int getH() const { return h; }
    int getSurfaceW() const { return surfaceW; }
    int getSurfaceH() const { return surfaceH; }
    int getSurfaceSize() const { return surfaceSize; }
    int getCellArraySize() const { return w * h; }
    int getSurfaceCellArraySize() const { return surfaceSize; }

    // The cell (x, y). x and y are each checked against the width and the
    // height (a flat index alone would let (-1, 1) alias (w-1, 0)). Outside
    // the grid it raises, when throwOnError, "arrayIndex >= getCellArraySize(),
    // arrayIndex = ..." with the position, else answers null; without a grid
    // it raises "cells == NULL" (or answers null).
    Cell *getCell(int x, int y, bool throwOnError = true) const;
    Cell *getCell(const Vec2i &pos, bool throwOnError = true) const { return getCell(pos.x, pos.y, throwOnError); }
    Cell *getCellAt(const Vec2i &pos) const { return getCell(pos.x, pos.y, true); }
    // The surface cell (sx, sy), checked the same way; always raises outside.
    SurfaceCell *getSurfaceCell(int sx, int sy) const;
    SurfaceCell *getSurfaceCell(const Vec2i &spos) const { return getSurfaceCell(spos.x, spos.y); }
    // The team's visible (or explored) flags of the surface cells, row by
    // row (getSurfaceCellArraySize of them); null before the grid is made
    // or for no team.
    bool *getVisiblePlane(int teamIndex) const {
        return SurfaceCell::isTeam(teamIndex) ? sightPlane(teamIndex) : nullptr;
    }
    bool *getExploredPlane(int teamIndex) const {
        return SurfaceCell::isTeam(teamIndex) ? sightPlane(SurfaceCell::teamCount + teamIndex) : nullptr;
    }
    // The height of the cell at pos, which lies on the map; as the terrain
    // sets its cells' heights, it keeps whether the cell is under water.
    void setCellHeight(const Vec2i &pos, float height);
    // Whether each cell lies under water (isUnderWater), row by row; the
    // map keeps it through every change of a height, the water level or
    // the height factor, so that the step tests read one byte of a small
    // plane instead of a cell and its water sum.
    const unsigned char *getUnderWaterPlane() const { return underWaterCells.data(); }
    // Whether a unit stands in the cell of this index, in either field.
    bool isOccupiedAt(std::size_t index) const { return ((occupiedCells[index >> 6] >> (index & 63u)) & 1u) != 0; }
    // visit(index) for each occupied cell of the indexes first..last, in
    // ascending order: 64 cells are skipped at a time where none is.
    template <typename Visit>
    void forEachOccupiedAt(std::size_t first, std::size_t last, Visit visit) const {
        forEachSetBit(occupiedCells, first, last, visit);
    }
    // visit(y) for each occupied cell of column x from y0 to y1, in
    // ascending order, from the occupied bits kept column by column: a range
    // search walks its circle a column at a time.
    template <typename Visit>
    void forEachOccupiedInColumn(int x, int y0, int y1, Visit visit) const {
        const std::size_t column = static_cast<std::size_t>(x) * static_cast<std::size_t>(h);
        forEachSetBit(occupiedColumns, column + static_cast<std::size_t>(y0), column + static_cast<std::size_t>(y1),
                      [&](std::size_t index) { visit(static_cast<int>(index - column)); });
    }
    // The same for the cells that hold, in either field, a unit that is no
    // ally of team by its presence slot (UnitPresenceGrid: a slot of another
    // team than team and the observers', or no team's slot), for a team
    // that has a slot (holdsOthersPlanes): an enemy search of a unit in
    // the middle of a battle visits neither the cells of its allies nor
    // their slots.
    template <typename Visit>
    void forEachHoldingOthersInColumn(int team, int x, int y0, int y1, Visit visit) const {
        const std::size_t column = othersPlaneStart(team) + static_cast<std::size_t>(x) * static_cast<std::size_t>(h);
        forEachSetBit(othersColumns, column + static_cast<std::size_t>(y0), column + static_cast<std::size_t>(y1),
                      [&](std::size_t index) { visit(static_cast<int>(index - column)); });
    }
    static bool holdsOthersPlanes(int team) { return team >= 0 && team < othersPlaneCount; }
    // The units of the cell (x, y) by field and their presence slots, from
    // copies kept column by column beside the cells' own: a range search
    // reads them, neighbours in its order, where each cell is a cache line
    // of its own. For a cell inside the map.
    Unit *const *getColumnUnits(int x, int y) const { return &columnUnits[columnSlotIndex(x, y)]; }
    const unsigned char *getColumnPresenceSlots(int x, int y) const {
        return &columnPresenceSlots[columnSlotIndex(x, y)];
    }
    // What the path finder's step tests read of a cell's occupant, as bits:
    // occupantPresent, occupantNotDead (its dead count is 0) and
    // occupantMoves (its type has a move skill); 0 for no unit.
    static constexpr unsigned char occupantPresent = 1;
    static constexpr unsigned char occupantNotDead = 2;
    static constexpr unsigned char occupantMoves = 4;
    static unsigned char occupantStateOf(const Unit *unit);
    // The occupantStateOf of the units of the cell (x, y) by field, kept by
    // column beside getColumnUnits, so that an area digest reads no unit: a
    // unit's state as it was written into the cell, or refreshed since by
    // refreshOccupantStates. For a cell inside the map.
    const unsigned char *getColumnOccupantStates(int x, int y) const {
        return &columnOccupantStates[columnSlotIndex(x, y)];
    }
    // Writes the unit's occupantStateOf anew in every cell that holds it,
    // after its dead count or its type changed: the cells of the largest
    // footprint ever put at its position, where all of its cells lie.
    void refreshOccupantStates(const Unit *unit);
    // The unit in the field of the cell of this index: the cell itself is
    // read only where the occupied bits say a unit stands, as the step
    // tests ask this of thousands of cells a frame spread over the map.
    Unit *getUnitAt(std::size_t index, int field) const {
        Cell::checkField(field);
        return isOccupiedAt(index) ? cells[index].getUnit(field) : nullptr;
    }
    // The object on each surface cell (null on open ground), row by row;
    // the cells own them. Null before the grid is made.
    Object *const *getObjectPlane() const { return surfaceObjects.get(); }
    // Whether a solid object stands on each surface cell, row by row (the
    // cells' own flags); null before the grid is made.
    const bool *getSolidObjectPlane() const { return flagPlane(SurfaceCell::solidObjectFlag); }
    // Where one of this map's surface cells lies in its array (and planes),
    // found without reading the cell; -1 for a cell of another map or of
    // none.
    int findSurfaceIndex(const SurfaceCell *cell) const {
        const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(surfaceCells.get());
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(cell);
        const std::uintptr_t index = (at - first) / sizeof(SurfaceCell);
        return at >= first && index < static_cast<std::uintptr_t>(surfaceSize) ? static_cast<int>(index) : -1;
    }

    bool isInside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // The cell at (x, y) for a caller that has checked isInside: the range
    // searches of every unit in every frame go through it.
    Cell *getInsideCell(int x, int y) const { return &cells[static_cast<std::size_t>(x + y * w)]; }
    bool isInside(const Vec2i &pos) const { return isInside(pos.x, pos.y); }
    bool isInsideSurface(int sx, int sy) const { return sx >= 0 && sy >= 0 && sx < surfaceW && sy < surfaceH; }
    bool isInsideSurface(const Vec2i &spos) const { return isInsideSurface(spos.x, spos.y); }
    static Vec2i toSurfCoords(const Vec2i &pos) { return Vec2i(pos.x / cellScale, pos.y / cellScale); }
    static Vec2i toUnitCoords(const Vec2i &spos) { return Vec2i(spos.x * cellScale, spos.y * cellScale); }
    // Moves the position onto the grid's nearest edge cell.
    void clampPos(Vec2i &pos) const;
    Vec2i getClampedPos(Vec2i pos) const {
        clampPos(pos);
        return pos;
    }

    // Whether the cell lies under water: waterLevel - 1.5 / heightFactor is
    // above its six-decimal height.
    bool isUnderWater(const Vec2i &pos) const;

    // --- Start locations ---
    int getMaxPlayers() const { return static_cast<int>(startLocations.size()); }
    void setStartLocations(const std::vector<Vec2i> &locations) { startLocations = locations; }
    // Raises "locationIndex >= maxPlayers [i] [n]" (also printed) for another
    // index, "startLocations == NULL" when there are none.
    Vec2i getStartLocation(int locationIndex) const;

    // --- Loading, terrain, visibility and saved game ---
    // Reads the map file at path onto the grid with the tileset's object
    // kinds and the tech tree's resources, and answers the file's checksum.
    // The header is checked before anything is allocated (sides 16..1024 and
    // powers of two, 1..8 players, a height factor above 0, every promised
    // byte present); any failure raises "Error loading map: <path>\n<why>"
    // and leaves the map as it was.
    Shared::Util::Checksum load(const std::string &path, const TechTree *techTree, const Tileset *tileset);
    // Reads and checks the file as load does, headless (no tech tree, no
    // tileset, no grid): raises the reason load would give after its
    // "Error loading map: <path>" line.
    static void checkReads(const std::string &path);
    // The terrain preparation of a match, once after load: smoothing with
    // cliffs, normals, cell heights, near-water flags, colours, waves.
    void init(const Tileset *tileset);
    void smoothSurface(const Tileset *tileset);
    void computeNormals();
    void computeInterpolatedHeights();
    void computeNearSubmerged();
    void computeCellColors();
    void computeWaterWaves();
    // Levels the ground under the unit (and a cell around it) to the height
    // under its centre; cells with objects or other units keep theirs.
    void flattenTerrain(const Unit *unit);
    // flattenTerrain, then normals and cell heights of the whole map.
    void prepareTerrain(const Unit *unit);
    // Ends the effects of every object; the grid stays.
    void end();
    // Adds the "Map" node: the file's values, each team's flags of every
    // surface cell and the cells that changed since the file was loaded.
    void saveGame(Shared::Xml::XmlNode *rootNode) const;
    // Restores a saved "Map" node onto the map loaded from its file and
    // prepared by init.
    void loadGame(const Shared::Xml::XmlNode *rootNode, const World *world);

    // --- Free tests (false as soon as a tested cell is off the map) ---
    bool isFreeCell(const Vec2i &pos, int field, bool buildingsOnly = false) const;
    // Marks with 1 in taken[0 .. count - 1] the cells (x, y), (x + 1, y), ...
    // that are not free in the field as isFreeCell answers (cells beyond the
    // map are taken), with 0 the free ones: the one query of a whole row.
    void markTakenCellsOfRow(int x, int y, int count, int field, unsigned char *taken) const;
    bool isFreeCells(const Vec2i &pos, int size, int field, bool buildingsOnly = false) const;
    bool isFreeCellsOrHasUnit(const Vec2i &pos, int size, int field, const Unit *unit) const;
    bool canMorph(const Vec2i &pos, const Unit *unit, const UnitType *unitType) const;
    // Judged on what the team can know: what it sees now, what it explored.
    bool isFreeCellForTeam(const Vec2i &pos, int field, int teamIndex) const;
    bool isFreeCellsForTeam(const Vec2i &pos, int size, int field, int teamIndex) const;

    // --- Movement tests from pos1 to the neighbouring pos2 (caches optional) ---
    bool canMove(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2, MoveCache *lookupCache = nullptr) const;
    bool canMoveForTeam(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2,
                        TeamMoveCache *lookupCache = nullptr) const;

    // --- Steps of the path search: judged on what the unit's team knows, a
    // unit that can walk away and stands more than 5 cells from the searcher
    // counting as gone soon (no answer cache) ---
    // A size-1 unit's diagonal step also needs both corner cells; a larger
    // unit every cell of its square at pos2 that it does not stand in itself.
    // A harvester never steps onto a bad harvest cell of its faction. False
    // when either cell is off the map; raises "unit == NULL".
    bool aproxCanMoveSoon(const Unit *unit, const Vec2i &pos1, const Vec2i &pos2) const;
    // What the step tests ask of the unit that steps, read once: a path
    // search asks them at every node, and none of it changes while the unit
    // searches. Its position and its order are read under a lock off the
    // main thread, which cost a faction worker's search more than its steps.
    struct Stepper {
        // raises "unit == NULL".
        explicit Stepper(const Unit *unit);
        const Unit *unit;
        Vec2i pos;
        int size;
        int team;
        int field;
        // Its current order is a harvest: it keeps off bad harvest cells.
        bool harvesting;
    };
    // aproxCanMoveSoon for the stepper's unit as it stood when the stepper
    // was made.
    bool aproxCanMoveSoon(const Stepper &stepper, const Vec2i &pos1, const Vec2i &pos2) const;
    // canMoveForTeam for the stepper's unit as it stood when the stepper was
    // made, without an answer cache: the computer players test many moves
    // of one unit in a row.
    bool canMoveForTeam(const Stepper &stepper, const Vec2i &pos1, const Vec2i &pos2) const;
    // One cell: as seen when the team sees it, free when it never explored
    // it, else free unless a solid object or water is there (land only).
    bool isAproxFreeCellOrMightBeFreeSoon(const Vec2i &originPos, const Vec2i &pos, int field, int teamIndex) const;
    // One cell as it really is, a unit that may soon walk away counting as
    // no obstacle when it stands more than 5 cells from originPos.
    bool isFreeCellOrMightBeFreeSoon(const Vec2i &originPos, const Vec2i &pos, int field) const;

    // --- Occupancy ---
    // Writes the unit into unitType's footprint at pos and, unless the unit
    // is moving into another unit of its kind or this is a morph
    // reservation, moves it there. The whole footprint is checked before any
    // cell is written: a refused or failing placement writes no cell.
    void putUnitCells(Unit *unit, const Vec2i &pos, const UnitType *unitType, bool isMorph, bool threaded);
    // The unit's own footprint, plus its morph target's while it morphs.
    void occupyUnitCells(Unit *unit, const Vec2i &pos, bool ignoreMorph, bool threaded);
    // Takes the unit out of its footprint (the morph target's while it morphs).
    void releaseUnitCells(Unit *unit, const Vec2i &pos, bool ignoreMorph);
    // Writes one cell's unit of the field (null empties it); every write of a
    // cell's units passes here, so that the presence counts stay exact.
    // Raises the cell-index error off the map, "Invalid field value" for
    // another field.
    void setCellUnit(const Vec2i &pos, int field, Unit *unit);
    // Writes anew the presence slot of every unit that stands in a cell
    // whose slot no longer is its team's (UnitPresenceGrid::slotOf), with the
    // counts and planes kept from the slots: after a faction changed team,
    // as the slots are written only when a unit enters a cell. Reads the
    // occupied cells only, and changes nothing where every slot is right.
    void refreshPresenceSlots();
    // Whether a cell of the rectangle x0..x1, y0..y1 (clipped to the map) may
    // hold a unit that is no ally of team (UnitPresenceGrid): false only when
    // none of them does.
    bool mayHoldUnitsOtherThan(int x0, int y0, int x1, int y1, int team) const {
        return presence.mayHoldOthersThan(x0, y0, x1, y1, team);
    }
    // Whether a unit stands in the cell in either field, for a cell inside
    // the map: one bit per cell, few enough to stay in the processor's
    // cache, which the range searches test before they read a cell (most
    // cells within a unit's range are empty, and each is a cache line of its
    // own in their scan order).
    bool isCellOccupied(int x, int y) const { return isOccupiedAt(static_cast<std::size_t>(x + y * w)); }
    bool isCellOccupied(const Cell *cell) const { return isOccupiedAt(static_cast<std::size_t>(cell - cells.get())); }

    // The field a unit type stands in by default: land when it may.
    static int getDefaultField(const UnitType *unitType);

    // --- Proximity searches (none changes the map) ---
    // The distance the simulation uses between two cells: the reproducible
    // square root of the integer sum of squares.
    static float cellDistance(const Vec2i &a, const Vec2i &b);
    // testPos is one of the cells of unitType's size x size square at pos
    // (the cell map does not matter); false off the map. Raises "ut == NULL".
    bool isInUnitTypeCells(const UnitType *unitType, const Vec2i &pos, const Vec2i &testPos) const;
    // testPos is in the 3 x 3 block around pos. testPos must lie on the map,
    // else the cell-index error is raised.
    bool isNextToCell(const Vec2i &pos, const Vec2i &testPos) const;
    // testPos is outside unitType's square at pos and within two cells of it.
    bool isNextToUnitTypeCells(const UnitType *unitType, const Vec2i &pos, const Vec2i &testPos) const;
    // otherUnit stands on land in the ring around unit's square.
    bool isNextTo(const Unit *unit, const Unit *otherUnit) const;
    // The cell nearest the builder from which it can build unitType at pos;
    // pos itself when no cell around the site is free.
    Vec2i findBestBuildApproach(const Unit *unit, const Vec2i &pos, const UnitType *unitType) const;
    // The unit of the selection nearest a cell around unitType's site at pos;
    // null for an empty selection. Raises "selection == NULL" without one.
    Unit *findClosestUnitToPos(const Selection *selection, const Vec2i &pos, const UnitType *unitType) const;
    // The mean cell position of the selection's units (each coordinate
    // truncated toward zero); no centre for an empty selection.
    std::optional<Vec2i> computeSelectionCenter(const Selection *selection) const;
    // A cell within size of pos whose object carries a resource of type
    // resourceType, written to resourcePos. With a unit the nearest to its
    // centre that no harvester of its faction marked bad wins; with
    // fallback the faction's cached resource targets are asked next.
    bool isResourceNear(int frameIndex, const Vec2i &pos, const ResourceType *resourceType, Vec2i &resourcePos,
                        int size, Unit *unit = nullptr, bool fallbackToPeersHarvestingSameResource = false) const;

private:
    // The ground lets a unit of the field stand there: always in the air, on
    // land unless a solid object or water is there. pos must lie on the map.
    bool isGroundFree(const Vec2i &pos, int field) const;
    // The step test of canMoveForTeam (soon false) and aproxCanMoveSoon
    // (soon true) once both cells are known to lie on the map.
    bool isStepFreeForTeam(const Stepper &stepper, const Vec2i &pos1, const Vec2i &pos2, bool soon) const;
    bool footprintBlocksAt(const Vec2i &cellPos, const Unit *unit, int field) const;
    bool isBlockedForHarvest(const Unit *unit, const Vec2i &pos2) const;
    static bool isHarvestOrder(const Unit *unit);
    bool isFreeCellForTeamInside(const Vec2i &pos, int field, int teamIndex) const;
    // Refuses or rejects a placement before any cell is written; false when a
    // moving unit meets another unit of its kind.
    bool checkPutUnitCells(const Unit *unit, const Vec2i &pos, const UnitType *unitType, int field) const;
    // The surface cell of a flat index the caller has checked.
    SurfaceCell &surfaceCellAt(int sx, int sy) const { return surfaceCells[sx + sy * surfaceW]; }
    void smoothCell(int sx, int sy, const std::vector<float> &heights, const Tileset *tileset);
    void putCliffObject(int sx, int sy, const Tileset *tileset);
    void loadVisibilityBatch(const Shared::Xml::XmlNode *batchNode, int &cellIndex);

    // The map file's values.
    std::string title;
    float waterLevel = 0.0f;
    float heightFactor = 0.0f;
    float cliffLevel = 0.0f;
    int cameraHeight = 0;
    Shared::Util::Checksum checksumValue;
    float maxMapHeight = 0.0f;
    std::string mapFile;
    std::vector<Vec2i> startLocations;

    bool *sightPlane(int flag) const { return flag < SurfaceCell::sightFlagCount ? flagPlane(flag) : nullptr; }
    bool *flagPlane(int flag) const {
        return surfaceSightFlags && flag >= 0 && flag < SurfaceCell::planeFlagCount
                   ? &surfaceSightFlags[static_cast<std::size_t>(flag) * static_cast<std::size_t>(surfaceSize)]
                   : nullptr;
    }
    // The solid-object flag of the surface cell over the cell (x, y), which
    // lies on the map.
    bool hasSolidObjectOver(int x, int y) const {
        return surfaceSightFlags[static_cast<std::size_t>(SurfaceCell::solidObjectFlag) * surfaceSize +
                                 static_cast<std::size_t>(x / cellScale) +
                                 static_cast<std::size_t>(y / cellScale) * surfaceW];
    }

    // The grids.
    int w = 0;
    int h = 0;
    int surfaceW = 0;
    int surfaceH = 0;
    int surfaceSize = 0;
    std::unique_ptr<Cell[]> cells;
    std::unique_ptr<SurfaceCell[]> surfaceCells;
    // SurfaceCell::planeFlagCount planes of surfaceSize flags.
    std::unique_ptr<bool[]> surfaceSightFlags;
    // The surface cells' object slots.
    std::unique_ptr<Object *[]> surfaceObjects;
    UnitPresenceGrid presence;
    // Whether each cell lies under water, by index; kept by
    // refreshUnderWaterCells and setCellHeight.
    std::vector<unsigned char> underWaterCells;
    void refreshUnderWaterCells();
    // The same for a grid whose cells were all just made.
    void refreshUnderWaterCellsOfFreshGrid();
    bool isUnderWaterAt(std::size_t index) const { return liesUnderWater(waterLimit(), cells[index].getHeight()); }
    static bool liesUnderWater(float limit, float height) {
        return limit > Shared::Graphics::truncateDecimal(height);
    }
    // Below this a cell's height is under water.
    float waterLimit() const { return waterLevel - 1.5f / heightFactor; }
    // The occupied bits of the cells by index, 64 a word, and the same bits
    // column by column (x * h + y), both kept by setCellUnit.
    std::vector<uint64_t> occupiedCells;
    std::vector<uint64_t> occupiedColumns;
    // The cells' units and presence slots, fieldCount a cell, column by
    // column; kept by setCellUnit.
    std::vector<Unit *> columnUnits;
    std::vector<unsigned char> columnPresenceSlots;
    std::vector<unsigned char> columnOccupantStates;
    // The side of the largest footprint putUnitCells wrote (its square).
    int largestFootprint = 1;
    // For each team slot, the column bits of the cells that hold a unit no
    // ally of it (forEachHoldingOthersInColumn), one plane after the other,
    // each a whole number of words; kept by setCellUnit.
    static constexpr int othersPlaneCount = UnitPresenceGrid::noTeamSlot;
    std::vector<uint64_t> othersColumns;
    std::size_t othersPlaneStart(int team) const {
        return static_cast<std::size_t>(team) * occupiedColumns.size() * 64u;
    }
    // The team slots whose plane marks a cell that holds these occupants.
    static unsigned othersPlanesOf(const Cell &cell);
    // Writes the cell's bit of every team's plane from its occupants.
    void writeOthersPlanes(const Cell &cell, std::size_t columnIndex);
    std::size_t columnSlotIndex(int x, int y) const {
        return (static_cast<std::size_t>(x) * static_cast<std::size_t>(h) + static_cast<std::size_t>(y)) * fieldCount;
    }
    template <typename Visit>
    static void forEachSetBit(const std::vector<uint64_t> &words, std::size_t first, std::size_t last, Visit visit) {
        for (std::size_t index = first; index <= last; index = (index | 63u) + 1) {
            uint64_t bits = words[index >> 6] >> (index & 63u);
            const std::size_t span = std::min<std::size_t>(63u - (index & 63u), last - index);
            if (span < 63u) {
                bits &= (uint64_t(2) << span) - 1;
            }
            while (bits != 0) {
                visit(index + static_cast<std::size_t>(__builtin_ctzll(bits)));
                bits &= bits - 1;
            }
        }
    }
};

}}  // namespace Zorvan::Game
