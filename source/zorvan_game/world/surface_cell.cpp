#include "world/surface_cell.h"

#include "type_instances/object.h"

namespace Zorvan { namespace Game {

SurfaceCell::SurfaceCell() : normal(0.0f, 1.0f, 0.0f) {
    for (int team = 0; team < teamCount; ++team) {
        visible[team] = false;
        explored[team] = false;
    }
}

SurfaceCell::~SurfaceCell() = default;

void SurfaceCell::setObject(std::unique_ptr<Object> value) { object = std::move(value); }

bool SurfaceCell::isVisible(int teamIndex) const { return isTeam(teamIndex) && visible[teamIndex]; }

bool SurfaceCell::isExplored(int teamIndex) const { return isTeam(teamIndex) && explored[teamIndex]; }

void SurfaceCell::setVisible(int teamIndex, bool value) {
    if (isTeam(teamIndex)) {
        visible[teamIndex] = value;
    }
}

void SurfaceCell::setExplored(int teamIndex, bool value) {
    if (isTeam(teamIndex)) {
        explored[teamIndex] = value;
    }
}

}}  // namespace Zorvan::Game
