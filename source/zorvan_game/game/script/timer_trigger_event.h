#pragma once

#include <map>

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// One timer a scenario script started. A plain timer (triggerSecondsElapsed
// 0) calls the script on every world frame while it runs; an efficient one
// calls it once, after that many seconds, and then stops.
struct TimerTriggerEvent {
    bool running = false;
    // The world frame of the start or the last reset.
    int startFrame = 0;
    // The world frame of the stop; 0 while running.
    int endFrame = 0;
    int triggerSecondsElapsed = 0;

    // Appends a "TimerTriggerEvent" child to the list node.
    void saveGame(Shared::Xml::XmlNode *listNode) const;
    // Reads the list node's first "TimerTriggerEvent" child. A missing child
    // or attribute raises talvor_runtime_error.
    void loadGame(const Shared::Xml::XmlNode *listNode);
};

typedef std::map<int, TimerTriggerEvent> TimerTriggerEventList;

}}  // namespace Zorvan::Game
