#pragma once

#include <string>

#include "network/network_message_fixed_record.h"

namespace Zorvan { namespace Game {

// The handshake: the server greets a newly accepted client with it and the
// client answers with its own.
//
// The rejoin secret rides in the tail of the version text's field: its 32
// hexadecimal digits fill the bytes rejoinSecretOffset .. 126, after the
// version text's terminating zero, and the field's last byte stays zero. Both
// encodings carry a text field's bytes beyond its text, and a peer that knows
// nothing of the secret reads the version text up to its zero and sends that
// tail zero-filled, so the record keeps its size and layout for every peer. In
// the host's greeting the tail holds the secret drawn for this player; in the
// client's reply, the secret this host gave the player on its last
// connection, or nothing. Only the two ends of one connection see it.
class NetworkMessageIntro : public NetworkMessageFixedRecord {
public:
    static constexpr int maxVersionStringSize = 128;
    static constexpr int rejoinSecretLength = 32;
    static constexpr int rejoinSecretOffset = maxVersionStringSize - 1 - rejoinSecretLength;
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

    // Empty unless the tail holds 32 hexadecimal digits after a version text
    // that ends before it.
    std::string getRejoinSecret() const;
    // Writes the secret into the tail (an empty one clears it). A secret that
    // is not 32 hexadecimal digits, or a version text that reaches into the
    // tail, leaves the tail zero-filled: the player then cannot rejoin.
    void setRejoinSecret(const std::string &secret);

    // False when the received version field held no zero within its width:
    // its text was cut, and what is left of it must not pass for a version.
    bool hasTerminatedVersion() const { return versionTerminated; }

    // Every field on one line, for logs; never the rejoin secret.
    std::string toString() const;

protected:
    NetworkMessageFields fields() override;
    void inspectRawRecord(const unsigned char *message) override;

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
    // A packed text carries its length, always within the field.
    bool versionTerminated = true;
};

}}  // namespace Zorvan::Game
