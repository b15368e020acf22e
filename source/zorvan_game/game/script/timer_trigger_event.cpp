/*
 * Writes a timer's state to a saved game and reads it back, checking both frames on the way in.
 * Saving and loading must agree on the child's name and its attributes.
 */
#include "game/script/timer_trigger_event.h"

#include <string>

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

namespace {

// A frame of the match: never before its first, so that the frames elapsed
// since it cannot overflow.
int readFrame(const XmlNode &node, const char *name) {
    // Frame 0 passes and -1 throws. The end frame goes through the same check as the start frame.
    const int frame = node.getAttribute(name)->getIntValue();
    if (frame < 0) {
        throw talvor_runtime_error("The saved timer's " + std::string(name) + " " + formatInt64(frame) +
                                       " lies before the match began",
                                   true);
    }
    return frame;
}

}  // namespace

void TimerTriggerEvent::saveGame(XmlNode *listNode) const {
    XmlNode *node = listNode->addChild("TimerTriggerEvent");
    node->addAttribute("running", running ? "1" : "0");
    node->addAttribute("startFrame", formatInt64(startFrame));
    node->addAttribute("endFrame", formatInt64(endFrame));
    // Written only when positive; loadGame takes a missing attribute as 0, so a timer without this
    // value comes back unchanged.
    if (triggerSecondsElapsed > 0) {
        node->addAttribute("triggerSecondsElapsed", formatInt64(triggerSecondsElapsed));
    }
}

// Replaces all four fields, so nothing of the earlier state survives a completed load.
void TimerTriggerEvent::loadGame(const XmlNode *listNode) {
    const XmlNode *node = listNode->getChild("TimerTriggerEvent");
    running = node->getAttribute("running")->getIntValue() != 0;
    startFrame = readFrame(*node, "startFrame");
    endFrame = readFrame(*node, "endFrame");
    triggerSecondsElapsed =
        node->hasAttribute("triggerSecondsElapsed") ? node->getAttribute("triggerSecondsElapsed")->getIntValue() : 0;
}

}}  // namespace Zorvan::Game
