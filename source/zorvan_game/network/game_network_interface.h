#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/vec.h"
#include "network/network_command.h"
#include "network/network_interface.h"

namespace Shared { namespace Util {
class Checksum;
}}

namespace Zorvan { namespace Game {

// The end of a game connection that takes part in a match as a whole (a
// client, or the host; a host's slot is a plain NetworkInterface): the orders
// asked for on this machine, the orders of the current key frame, and the
// operations the match drives.
class GameNetworkInterface : public NetworkInterface {
public:
    GameNetworkInterface() = default;

    virtual void update() = 0;
    virtual void updateLobby() = 0;
    virtual void updateKeyframe(int frameCount) = 0;
    // Whether the orders of that key frame are here, so that updateKeyframe
    // takes them without waiting: a client's come from its host, every other
    // end has its own. Never waits.
    virtual bool isKeyframeReady(int frameCount) {
        (void)frameCount;
        return true;
    }
    virtual void setCurrentFrameCount(int frameCount) = 0;
    // The start barrier, with the checksum of the loaded content: true when
    // the match may start; false (the quit flag then set) when it may not.
    virtual bool waitUntilReady(Shared::Util::Checksum *checksum) = 0;
    // How long either end of the barrier waits for the other; the waits
    // count it down in whole seconds.
    static constexpr int64_t readyWaitMillis = 99000;
    static constexpr int readyWaitShownSeconds = static_cast<int>(readyWaitMillis / 1000);
    // A replay gave the records of this frame instead of the network.
    virtual void setKeyframe(int frameCount) { (void)frameCount; }
    // The host drops the player of the slot (sends the quit and closes the
    // slot under its lock); any other end does nothing.
    virtual void disconnectPlayerSlot(int playerIndex) { (void)playerIndex; }

    virtual void sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                                 const std::string &targetLanguage) = 0;
    virtual void quitGame(bool userManuallyQuit) = 0;
    virtual void sendMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex,
                                     const std::string &note, int playerIndex) = 0;
    virtual void sendUnMarkCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) = 0;
    virtual void sendHighlightCellMessage(const Shared::Graphics::Vec2i &targetPos, int factionIndex) = 0;
    virtual std::string getStatusText() = 0;

    // Under getServerAccessMutex (none on a client). The key frame's list takes
    // the orders from the back, so one put at the front goes after every order
    // already waiting.
    void addRequestedCommand(const NetworkCommand *command, bool insertAtStart = false);
    // The records at the end, in their order, under one hold of the mutex.
    void addRequestedCommands(const std::vector<NetworkCommand> &commands);
    const std::vector<NetworkCommand> &getRequestedCommands() const { return requestedCommands; }
    void clearRequestedCommands() { requestedCommands.clear(); }
    std::vector<NetworkCommand> &getPendingCommands() { return pendingCommands; }
    // The orders given here or received and not applied yet, in the order
    // they will be applied, each with its key frame; the ones that still go
    // out are due at nextKeyFrame. A saved game keeps them.
    virtual std::vector<FramedNetworkCommand> getCommandsInFlight(int nextKeyFrame);

    virtual bool getQuitRequested() { return quitRequested; }
    virtual void setQuitRequested(bool value) { quitRequested = value; }

protected:
    std::vector<NetworkCommand> requestedCommands;
    std::vector<NetworkCommand> pendingCommands;
    bool quitRequested = false;
};

}}  // namespace Zorvan::Game
