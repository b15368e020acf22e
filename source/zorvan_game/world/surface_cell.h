#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "graphics/vec.h"

namespace Shared { namespace Graphics {
class Texture2D;
}}  // namespace Shared::Graphics

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class Object;
class TechTree;

// One sample of the map's surface grid: ground height and shading, surface
// type, the tileset object or resource standing there (owned) and what each
// team (0..8) sees now and has seen of it.
class SurfaceCell {
public:
    static const int teamCount = 9;

    SurfaceCell();
    ~SurfaceCell();
    SurfaceCell(const SurfaceCell &) = delete;
    SurfaceCell &operator=(const SurfaceCell &) = delete;

    const Shared::Graphics::Vec3f &getVertex() const { return vertex; }
    void setVertex(const Shared::Graphics::Vec3f &value) { vertex = value; }
    float getHeight() const { return vertex.y; }
    const Shared::Graphics::Vec3f &getNormal() const { return normal; }
    void setNormal(const Shared::Graphics::Vec3f &value) { normal = value; }
    const Shared::Graphics::Vec3f &getColor() const { return color; }
    void setColor(const Shared::Graphics::Vec3f &value) { color = value; }
    const Shared::Graphics::Vec2f &getFowTexCoord() const { return fowTexCoord; }
    void setFowTexCoord(const Shared::Graphics::Vec2f &value) { fowTexCoord = value; }
    const Shared::Graphics::Vec2f &getSurfTexCoord() const { return surfTexCoord; }
    void setSurfTexCoord(const Shared::Graphics::Vec2f &value) { surfTexCoord = value; }
    int getSurfaceType() const { return surfaceType; }
    void setSurfaceType(int value) { surfaceType = value; }
    const Shared::Graphics::Texture2D *getSurfaceTexture() const { return surfaceTexture; }
    void setSurfaceTexture(const Shared::Graphics::Texture2D *value) { surfaceTexture = value; }

    // The object standing here, null on open ground; the cell owns it and a
    // new one replaces (and frees) the old.
    Object *getObject() const { return object.get(); }
    void setObject(std::unique_ptr<Object> value);
    // A new cell (no flag set, no object) keeps its flags (planeFlagCount of
    // them, flag f at flags[f * stride]) and its object's address in a
    // map's planes from now on, every cell of the map in one array each, row
    // by row: the step tests and the animation walk read those dense arrays
    // instead of the cells. The planes are clear already, so nothing is
    // copied: a map's new grid binds hundreds of thousands of cells.
    void bindNewCell(bool *flags, std::ptrdiff_t stride, Object **slot) {
        sightFlags = flags;
        sightStride = stride;
        objectSlot = slot;
    }

    // Teams outside 0..8 see and have explored nothing. Setting one of them
    // is a caller's fault: "Invalid value for teamIndex [n]" is printed and
    // raised.
    // Inline: the fog step sets them for every cell each unit sees.
    // What each team sees of the cell now and has seen of it: the teams'
    // visible flags (flag t for team t), then their explored ones (flag
    // teamCount + t), flag f at sightFlags[f * sightStride]. A map keeps the
    // flags apart from its cells, in one plane per flag of all its cells
    // row by row: the fog step clears and marks them all over the map every
    // second, a team's plane is one run of bytes to clear, and a row of a
    // sight circle one run to mark.
    static const int sightFlagCount = 2 * teamCount;
    // After the sight flags, one more: whether a solid object stands here
    // (an object that is not walkable, or a bare resource patch). The step
    // tests and the path searches' area checks read it from its plane for
    // thousands of cells a frame, where the object and then its type were
    // two reads far apart in memory. The cell keeps it with its object: only
    // the cell changes that, and an object's type never changes.
    static const int solidObjectFlag = sightFlagCount;
    static const int planeFlagCount = sightFlagCount + 1;
    bool hasSolidObject() const { return sightFlags[solidObjectFlag * sightStride]; }
    bool isVisible(int teamIndex) const { return isTeam(teamIndex) && visibleFlag(teamIndex); }
    bool isExplored(int teamIndex) const { return isTeam(teamIndex) && exploredFlag(teamIndex); }
    void setVisible(int teamIndex, bool value) {
        checkTeamToSet(teamIndex);
        visibleFlag(teamIndex) = value;
    }
    void setExplored(int teamIndex, bool value) {
        checkTeamToSet(teamIndex);
        exploredFlag(teamIndex) = value;
    }
    static bool isTeam(int teamIndex) { return teamIndex >= 0 && teamIndex < teamCount; }
    // "isVisibleList = " / "isExploredList = " and "true" or "false" for each
    // of the nine teams, for debug lines.
    std::string getVisibleListText() const;
    std::string getExploredListText() const;

    bool getNearSubmerged() const { return nearSubmerged; }
    void setNearSubmerged(bool value) { nearSubmerged = value; }
    bool getCellChangedFromOriginalMapLoad() const { return cellChangedFromOriginalMapLoad; }
    void setCellChangedFromOriginalMapLoad(bool value) { cellChangedFromOriginalMapLoad = value; }
    float getWaterWaveFactor() const { return waterWaveFactor; }
    void setWaterWaveFactor(float value) { waterWaveFactor = value; }

    // Harvesting: takes amount from the object's resource (the cell must hold
    // one) and answers whether it is used up; marks the cell changed.
    bool decAmount(int amount);
    // Drops the object with its resource; marks the cell changed.
    void deleteResource();

    // A changed cell only: adds "SurfaceCell<index>" under mapNode with its
    // vertex and its object's node (or an "isDeleted" one).
    void saveGame(Shared::Xml::XmlNode *mapNode, int index) const;
    // Restores the cell from its own saved node (the one saveGame wrote).
    void loadGame(const Shared::Xml::XmlNode *cellNode, const TechTree *techTree);

private:
    static void checkTeamToSet(int teamIndex) {
        if (!isTeam(teamIndex)) {
            throwInvalidTeam(teamIndex);
        }
    }
    [[noreturn]] static void throwInvalidTeam(int teamIndex);

    Shared::Graphics::Vec3f vertex;
    Shared::Graphics::Vec3f normal;
    Shared::Graphics::Vec3f color;
    Shared::Graphics::Vec2f fowTexCoord;
    Shared::Graphics::Vec2f surfTexCoord;
    int surfaceType = -1;
    const Shared::Graphics::Texture2D *surfaceTexture = nullptr;
    std::unique_ptr<Object> object;
    // A cell of no map keeps its own slot.
    Object *ownObjectSlot = nullptr;
    Object **objectSlot = &ownObjectSlot;
    bool &visibleFlag(int teamIndex) const { return sightFlags[teamIndex * sightStride]; }
    bool &exploredFlag(int teamIndex) const { return sightFlags[(teamCount + teamIndex) * sightStride]; }
    // Follows every change of the object: its slot and its solid flag.
    void objectChanged();

    // A cell of no map keeps its own flags.
    bool ownSightFlags[planeFlagCount];
    bool *sightFlags = ownSightFlags;
    std::ptrdiff_t sightStride = 1;
    bool nearSubmerged = false;
    bool cellChangedFromOriginalMapLoad = false;
    float waterWaveFactor = 0.0f;
};

}}  // namespace Zorvan::Game
