// The orders a match had given and not applied when it was saved: the host's
// orders waiting for the next key frame, a client's lists received for the
// coming key frames and its orders not sent yet. They are saved with their
// key frames and the period the match applied orders by, and a resumed match
// gives them again at those frames, so that it goes on as the saved one did.

#include <algorithm>
#include <string>
#include <vector>

#include "game/commander.h"
#include "game/game.h"
#include "global/game_settings.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const inFlightNodeName = "CommandsInFlight";
// Far above what a match gives between two key frames; a file with more is
// refused rather than held.
const std::size_t maxCommandsInFlight = 1000000;
// A key frame period beyond a minute of world frames comes from no launch.
const int maxKeyFramePeriod = 2400;

}  // namespace

int Commander::getKeyFramePeriod(const Game *match) const {
    if (NetworkManager::getInstance().isNetworkGame()) {
        const GameSettings *settings = match != nullptr ? match->getGameSettings() : nullptr;
        // A period below 1 cannot come from a valid launch; it never divides.
        return settings != nullptr && settings->getNetworkFramePeriod() > 0 ? settings->getNetworkFramePeriod() : 1;
    }
    return resumedKeyFramePeriod;
}

void Commander::saveCommandsInFlight(XmlNode *gameNode, const Game *match) const {
    const int period = getKeyFramePeriod(match);
    const int frame = world != nullptr ? world->getFrameCount() : 0;
    // The orders asked for now go out at the next frame the period divides.
    const int nextKeyFrame = (frame / period + 1) * period;
    XmlNode *node = gameNode->addChild(inFlightNodeName);
    node->addAttribute("keyFramePeriod", std::to_string(period));
    std::vector<FramedNetworkCommand> inFlight = resumedCommands;
    if (GameNetworkInterface *interface = findNetworkInterface()) {
        const std::vector<FramedNetworkCommand> waiting = interface->getCommandsInFlight(nextKeyFrame);
        inFlight.insert(inFlight.end(), waiting.begin(), waiting.end());
    }
    for (const FramedNetworkCommand &entry : inFlight) {
        entry.record.saveGame(node)->addAttribute("keyFrame", std::to_string(entry.frame));
    }
}

void Commander::loadCommandsInFlight(const XmlNode *gameNode) {
    if (!gameNode->hasChild(inFlightNodeName)) {
        resumedCommands.clear();
        resumedKeyFramePeriod = 1;
        return;
    }
    const XmlNode *node = gameNode->getChild(inFlightNodeName);
    const int period = node->getAttribute("keyFramePeriod")->getIntValue();
    if (period < 1 || period > maxKeyFramePeriod) {
        throw talvor_runtime_error("the saved key frame period " + std::to_string(period) + " is outside 1 to " +
                                       std::to_string(maxKeyFramePeriod),
                                   true);
    }
    const std::vector<XmlNode *> records = node->getChildList("NetworkCommand");
    if (records.size() > maxCommandsInFlight) {
        throw talvor_runtime_error("the saved game holds " + std::to_string(records.size()) +
                                       " orders in flight, more than " + std::to_string(maxCommandsInFlight),
                                   true);
    }
    std::vector<FramedNetworkCommand> read;
    read.reserve(records.size());
    for (const XmlNode *record : records) {
        FramedNetworkCommand entry;
        entry.frame = record->getAttribute("keyFrame")->getIntValue();
        if (entry.frame < 0) {
            throw talvor_runtime_error("an order in flight is due at frame " + std::to_string(entry.frame), true);
        }
        entry.record.loadGame(record);
        read.push_back(entry);
    }
    resumedCommands.swap(read);
    resumedKeyFramePeriod = period;
}

void Commander::giveResumedCommands(int frame) {
    if (resumedCommands.empty()) {
        return;
    }
    // Taken out before any is given: giving one may ask for more orders.
    std::vector<FramedNetworkCommand> due;
    const auto notDue = std::stable_partition(resumedCommands.begin(), resumedCommands.end(),
                                              [frame](const FramedNetworkCommand &entry) { return entry.frame <= frame; });
    due.assign(resumedCommands.begin(), notDue);
    resumedCommands.erase(resumedCommands.begin(), notDue);
    for (const FramedNetworkCommand &entry : due) {
        giveNetworkCommand(&entry.record);
    }
}

}}  // namespace Zorvan::Game
