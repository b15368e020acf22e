/*
 * Works out which map of one player-count group a lobby's list points at; the caller keeps the
 * last reported name between calls, which is how a repeated hover yields nothing.
 */
#include "menu/lobby/map_list_hover.h"

namespace Zorvan { namespace Game {

std::string MapListHover::hoveredMap(const GraphicComboBox &list, const std::vector<std::string> *groups,
                                     int groupCount, int group) {
    if (group < 0 || group >= groupCount) return "";
    const std::vector<std::string> &maps = groups[group];
    int index = list.getHoveredItemIndex();
    if (index < 0) index = list.getSelectedItemIndex();
    return index >= 0 && index < static_cast<int>(maps.size()) ? maps[index] : std::string();
}

std::string MapListHover::takeNewHover(const GraphicComboBox &list, const std::vector<std::string> *groups,
                                       int groupCount, int group, std::string &lastPreviewed) {
    if (!list.getDropDownOpen()) return "";
    const std::string map = hoveredMap(list, groups, groupCount, group);
    if (map == lastPreviewed) return "";
    // An empty name is stored as well, so the same map counts as new when it comes back.
    lastPreviewed = map;
    return map;
}

}}  // namespace Zorvan::Game
