/*
 * Writes a timer's state as one child node and reads it back, with the two methods agreeing on the
 * attribute names and on what a missing one means.
 */
#include "game/timer_trigger_event.h"

#include "util/conversion.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

void TimerTriggerEvent::saveGame(XmlNode *listNode) const {
    XmlNode *node = listNode->addChild("TimerTriggerEvent");
    node->addAttribute("running", running ? "1" : "0");
    node->addAttribute("startFrame", formatInt64(startFrame));
    node->addAttribute("endFrame", formatInt64(endFrame));
    // A plain timer gets no such attribute; its absence is what marks it in the file.
    if (triggerSecondsElapsed > 0) {
        node->addAttribute("triggerSecondsElapsed", formatInt64(triggerSecondsElapsed));
    }
}

void TimerTriggerEvent::loadGame(const XmlNode *listNode) {
    const XmlNode *node = listNode->getChild("TimerTriggerEvent");
    running = node->getAttribute("running")->getIntValue() != 0;
    startFrame = node->getAttribute("startFrame")->getIntValue();
    endFrame = node->getAttribute("endFrame")->getIntValue();
    // The missing attribute is read as 0 explicitly, so an object that held an efficient timer
    // before does not keep its old seconds.
    triggerSecondsElapsed =
        node->hasAttribute("triggerSecondsElapsed") ? node->getAttribute("triggerSecondsElapsed")->getIntValue() : 0;
}

}}  // namespace Zorvan::Game
