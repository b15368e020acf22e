#pragma once

#include <string>

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// A joined player's request in the lobby: another slot or team, or a new
// name or status to show.
class SwitchSetupRequest : public NetworkMessageFixedRecord {
public:
    static constexpr int maxFactionNameSize = 256;
    static constexpr int maxPlayerNameSize = 80;
    static constexpr int maxLanguageStringSize = 60;
    // switchFlags: networkPlayerName holds a name just chosen.
    static constexpr int8_t ssrft_NetworkPlayerName = 16;

    // Still to be filled: slots and team -1, status and flags 0.
    SwitchSetupRequest();
    // toSlotIndex and toTeam -1: no change. Texts are cut to the field's
    // width - 1 characters.
    SwitchSetupRequest(const std::string &selectedFactionName, int currentSlotIndex, int toSlotIndex, int toTeam,
                       const std::string &networkPlayerName, int networkPlayerStatus, int switchFlags,
                       const std::string &language);

    using NetworkMessageFixedRecord::receive;
    using NetworkMessageFixedRecord::send;
    bool receive(Shared::Platform::Socket *socket) override;
    void send(Shared::Platform::Socket *socket) override;
    NetworkMessageType getFixedType() const override { return nmtSwitchSetupRequest; }

    std::string getSelectedFactionName() const { return textOfField(data.selectedFactionName); }
    int getCurrentSlotIndex() const { return data.currentSlotIndex; }
    int getToSlotIndex() const { return data.toSlotIndex; }
    int getToTeam() const { return data.toTeam; }
    std::string getNetworkPlayerName() const { return textOfField(data.networkPlayerName); }
    int getNetworkPlayerStatus() const { return data.networkPlayerStatus; }
    int getSwitchFlags() const { return data.switchFlags; }
    std::string getNetworkPlayerLanguage() const { return textOfField(data.language); }

protected:
    NetworkMessageFields fields() override;

private:
    void printNameWhenVerbose(const char *function) const;

    struct Data {
        char selectedFactionName[maxFactionNameSize] = {};
        int8_t currentSlotIndex = -1;
        int8_t toSlotIndex = -1;
        int8_t toTeam = -1;
        char networkPlayerName[maxPlayerNameSize] = {};
        int8_t networkPlayerStatus = 0;
        int8_t switchFlags = 0;
        char language[maxLanguageStringSize] = {};
    };
    Data data;
};

}}  // namespace Zorvan::Game
