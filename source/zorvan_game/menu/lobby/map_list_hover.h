#pragma once

#include <string>
#include <vector>

#include "facilities/graphic_combo_box.h"

namespace Zorvan { namespace Game {

// The map under the pointer in a lobby's open map list, whose entries are the
// maps of one player-count group. Both lobbies preview it without choosing
// it, and read each map once per change of the hover: a preview costs a map
// file's read and a new picture.
class MapListHover {
public:
    // The map of the entry the pointer is over, or of the selected entry
    // while it is over none; empty when the group or the entry lies outside.
    static std::string hoveredMap(const GraphicComboBox &list, const std::vector<std::string> *groups, int groupCount,
                                  int group);
    // While the list is open: the hovered map when it is not lastPreviewed,
    // which it then becomes; empty when there is nothing new to preview.
    static std::string takeNewHover(const GraphicComboBox &list, const std::vector<std::string> *groups,
                                    int groupCount, int group, std::string &lastPreviewed);
};

}}  // namespace Zorvan::Game
