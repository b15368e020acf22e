#pragma once

#include <string>

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// The handshake: the server greets a newly accepted client with it and the
// client answers with its own.
class NetworkMessageIntro : public NetworkMessageFixedRecord {
public:
    static constexpr int maxVersionStringSize = 128;
    static constexpr int maxNameSize = 32;
    static constexpr int maxLanguageStringSize = 60;
    static constexpr int maxPlayerUUIDSize = 60;
    static constexpr int maxPlatformStringSize = 60;

    // Still to be filled by a receive: type -1, session and player index -1.
    NetworkMessageIntro();
    // Texts are cut to their field's width - 1 characters.
    NetworkMessageIntro(int32_t sessionId, const std::string &versionString, const std::string &name,
                        int playerIndex, int gameState, uint32_t externalIp, uint32_t ftpPort,
                        const std::string &language, int gameInProgress, const std::string &playerUUID,
                        const std::string &platform);

    using NetworkMessageFixedRecord::receive;
    // A packed greeting is printed in verbose mode, as it is the first thing
    // two peers of different builds fail to agree on.
    bool receive(Shared::Platform::Socket *socket) override;
    NetworkMessageType getFixedType() const override { return nmtIntro; }

    int32_t getSessionId() const { return data.sessionId; }
    std::string getVersionString() const { return textOfField(data.versionString); }
    std::string getName() const { return textOfField(data.name); }
    int getPlayerIndex() const { return data.playerIndex; }
    int getGameState() const { return data.gameState; }
    uint32_t getExternalIp() const { return data.externalIp; }
    uint32_t getFtpPort() const { return data.ftpPort; }
    std::string getLanguage() const { return textOfField(data.language); }
    bool getGameInProgress() const { return data.gameInProgress != 0; }
    std::string getPlayerUUID() const { return textOfField(data.playerUUID); }
    std::string getPlatform() const { return textOfField(data.platform); }

    // Every field on one line, for logs.
    std::string toString() const;

protected:
    NetworkMessageFields fields() override;

private:
    struct Data {
        int32_t sessionId = -1;
        char versionString[maxVersionStringSize] = {};
        char name[maxNameSize] = {};
        int16_t playerIndex = -1;
        int8_t gameState = 0;
        uint32_t externalIp = 0;
        uint32_t ftpPort = 0;
        char language[maxLanguageStringSize] = {};
        int8_t gameInProgress = 0;
        char playerUUID[maxPlayerUUIDSize] = {};
        char platform[maxPlatformStringSize] = {};
    };
    Data data;
};

}}  // namespace Zorvan::Game
