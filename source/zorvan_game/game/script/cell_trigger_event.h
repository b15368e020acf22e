#pragma once

#include <map>
#include <string>

#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// What makes a cell trigger fire for a moving unit. The values are stored in
// saved games and never change.
enum CellTriggerEventType {
    // The unit sourceId reached the unit destId.
    ctetUnitToUnit = 0,
    // The unit sourceId stands on destPos.
    ctetUnitToLocation = 1,
    // A unit of the faction sourceId reached the unit destId.
    ctetFactionToUnit = 2,
    // A unit of the faction sourceId stands on destPos.
    ctetFactionToLocation = 3,
    // The unit sourceId is inside the area destPos..destPosEnd.
    ctetUnitToArea = 4,
    // A unit of the faction sourceId is inside the area.
    ctetFactionToArea = 5,
    // Any unit entered the area, or one that was inside left it.
    ctetAnyUnitInArea = 6
};

// One cell or area trigger a scenario script registered.
struct CellTriggerEvent {
    int type = 0;
    // The moving unit's id (unit kinds), its faction index (faction kinds), -1
    // for any unit.
    int sourceId = 0;
    // The destination unit of the unit-to-unit kinds.
    int destId = 0;
    // The target cell, or an area's first corner.
    Vec2i destPos;
    // An area's second corner (both corners inclusive).
    Vec2i destPosEnd;
    int triggerCount = 0;

    // For any-unit areas: the units inside, each with the text of the area
    // cell through which it was found inside.
    std::map<int, std::string> unitsInsideArea;

    // Appends a "CellTriggerEvent" child to the list node. The units inside
    // an any-unit area go with it ("UnitInsideArea" children), so that a
    // loaded game does not see them enter a second time.
    void saveGame(Shared::Xml::XmlNode *listNode) const;
    // Reads the list node's first "CellTriggerEvent" child (a save without
    // units inside reads as none). A missing child or attribute raises
    // talvor_runtime_error.
    void loadGame(const Shared::Xml::XmlNode *listNode);
};

typedef std::map<int, CellTriggerEvent> CellTriggerEventList;

}}  // namespace Zorvan::Game
