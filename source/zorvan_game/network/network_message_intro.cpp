/*
 * Fills, reads and describes the handshake record, whose members all live in one Data struct that
 * fields() lists for both encodings. The rejoin secret is not a constructor argument: it shares
 * the version field, so setRejoinSecret has to come after the version text is in place.
 * getRejoinSecret and setRejoinSecret apply the same two tests, on the version text's length and
 * on the digits.
 */
#include "network/network_message_intro.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/sdl/thread.h"

namespace Zorvan { namespace Game {

NetworkMessageIntro::NetworkMessageIntro() : NetworkMessageFixedRecord(nmtEmptyMessage) {}

NetworkMessageIntro::NetworkMessageIntro(int32_t sessionId, const std::string &versionString,
                                         const std::string &name, int playerIndex, int gameState,
                                         uint32_t externalIp, uint32_t ftpPort, const std::string &language,
                                         int gameInProgress, const std::string &playerUUID,
                                         const std::string &platform)
    : NetworkMessageFixedRecord(nmtIntro) {
    data.sessionId = sessionId;
    copyToTextField(data.versionString, versionString);
    copyToTextField(data.name, name);
    data.playerIndex = static_cast<int16_t>(playerIndex);
    data.gameState = static_cast<int8_t>(gameState);
    data.externalIp = externalIp;
    data.ftpPort = ftpPort;
    copyToTextField(data.language, language);
    data.gameInProgress = static_cast<int8_t>(gameInProgress);
    copyToTextField(data.playerUUID, playerUUID);
    copyToTextField(data.platform, platform);
}

bool NetworkMessageIntro::receive(Shared::Platform::Socket *socket) {
    const bool result = NetworkMessageFixedRecord::receive(socket);
    // The version text is printed only up to its zero, so a secret in the tail stays out of this
    // output.
    if (!useRawStructWireForm() && Shared::Platform::Thread::isVerboseEnabled()) {
        std::printf("In [%s] unpacked data:\n%s\n", __FUNCTION__, toString().c_str());
    }
    return result;
}

namespace {

// A zero byte is no hexadecimal digit, so a zero-filled tail fails at once. A length of 0 passes,
// which is why setRejoinSecret compares the size first. The cast is needed because isxdigit is
// undefined for negative char values.
bool isRejoinSecretText(const char *text, std::size_t length) {
    for (std::size_t index = 0; index < length; ++index) {
        if (!std::isxdigit(static_cast<unsigned char>(text[index]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string NetworkMessageIntro::getRejoinSecret() const {
    const char *tail = data.versionString + rejoinSecretOffset;
    // The tail starts at 128 - 1 - 32 = 95. A version text of 94 characters has its zero at byte
    // 94 and passes; one of 95 or more runs into the tail, and its own characters could otherwise
    // be taken for a secret.
    if (strnlen(data.versionString, rejoinSecretOffset) == static_cast<std::size_t>(rejoinSecretOffset) ||
        !isRejoinSecretText(tail, rejoinSecretLength)) {
        return std::string();
    }
    return std::string(tail, rejoinSecretLength);
}

void NetworkMessageIntro::setRejoinSecret(const std::string &secret) {
    // The tail belongs to the version text here, so it is left untouched.
    if (strnlen(data.versionString, rejoinSecretOffset) == static_cast<std::size_t>(rejoinSecretOffset)) {
        return;
    }
    char *tail = data.versionString + rejoinSecretOffset;
    // Clearing comes before the check, so an empty or malformed secret also removes one set
    // earlier.
    std::memset(tail, 0, rejoinSecretLength);
    if (secret.size() == static_cast<std::size_t>(rejoinSecretLength) &&
        isRejoinSecretText(secret.data(), secret.size())) {
        std::memcpy(tail, secret.data(), rejoinSecretLength);
    }
}

void NetworkMessageIntro::inspectRawRecord(const unsigned char *message) {
    // The version field follows the type byte and the session id.
    const unsigned char *field = message + 1 + sizeof(data.sessionId);
    // Looks at the bytes as received, since the copy in data has its text cut to fit. The field
    // spans bytes 5 to 132 of the record, so message must hold at least 133 bytes.
    versionTerminated = std::memchr(field, 0, maxVersionStringSize) != nullptr;
}

// The order is the wire order and must be the same for both peers. inspectRawRecord also counts on
// the type and the session id coming right before the version.
NetworkMessageFields NetworkMessageIntro::fields() {
    return {NetworkMessageField(&messageType),      NetworkMessageField(&data.sessionId),
            NetworkMessageField(data.versionString), NetworkMessageField(data.name),
            NetworkMessageField(&data.playerIndex),  NetworkMessageField(&data.gameState),
            NetworkMessageField(&data.externalIp),   NetworkMessageField(&data.ftpPort),
            NetworkMessageField(data.language),      NetworkMessageField(&data.gameInProgress),
            NetworkMessageField(data.playerUUID),    NetworkMessageField(data.platform)};
}

std::string NetworkMessageIntro::toString() const {
    return "messageType = " + std::to_string(getMessageType()) + " sessionId = " + std::to_string(data.sessionId) +
           " versionString = " + getVersionString() + " name = " + getName() +
           " playerIndex = " + std::to_string(data.playerIndex) + " gameState = " + std::to_string(data.gameState) +
           " externalIp = " + std::to_string(data.externalIp) + " ftpPort = " + std::to_string(data.ftpPort) +
           " language = " + getLanguage() +
           " gameInProgress = " + std::to_string(static_cast<uint8_t>(data.gameInProgress)) +
           " playerUUID = " + getPlayerUUID() + " platform = " + getPlatform();
}

}}  // namespace Zorvan::Game
