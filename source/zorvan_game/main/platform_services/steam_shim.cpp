#include "main/platform_services/steam_shim.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "platform/posix/pipe_end.h"

using Shared::Platform::PipeEnd;

namespace Zorvan { namespace Game {

namespace {

const std::size_t frameCapacity = 256;
const std::size_t maxNameBytes = 255;

struct LinkState {
    PipeEnd readEnd;
    PipeEnd writeEnd;
    unsigned char buffer[frameCapacity] = {};
    std::size_t held = 0;
    SteamShimEvent event;
};

LinkState &link() {
    static LinkState state;
    return state;
}

bool isOpen() { return link().readEnd.isOpen() && link().writeEnd.isOpen(); }

// A pipe number of the environment: the leading decimal digits of a text of 1
// to 63 characters; 0 when there is none or it is out of range.
int handleFromEnvironment(const char *variable) {
    const char *text = std::getenv(variable);
    if (text == nullptr) {
        return 0;
    }
    const std::size_t length = std::strlen(text);
    if (length < 1 || length > 63) {
        return 0;
    }
    long long value = 0;
    for (const char *next = text; *next >= '0' && *next <= '9'; ++next) {
        value = value * 10 + (*next - '0');
        if (value > INT_MAX) {
            return 0;
        }
    }
    return static_cast<int>(value);
}

void closeLink() {
    link().readEnd.close();
    link().writeEnd.close();
    link().held = 0;
}

// The frame's bytes go out in one write. A parent that has gone makes the
// write fail, which is left to the next read to find out.
void sendFrame(SteamShimCommand code, const unsigned char *payload, std::size_t payloadSize) {
    if (!isOpen() || payloadSize + 1 > frameCapacity - 1) {
        return;
    }
    unsigned char frame[frameCapacity];
    frame[0] = static_cast<unsigned char>(payloadSize + 1);
    frame[1] = static_cast<unsigned char>(code);
    if (payloadSize > 0) {
        std::memcpy(frame + 2, payload, payloadSize);
    }
    link().writeEnd.writeAll(frame, payloadSize + 2);
}

void sendBare(SteamShimCommand code) { sendFrame(code, nullptr, 0); }

// Fixed fields first, then the name with its NUL.
void sendNamed(SteamShimCommand code, const unsigned char *fixed, std::size_t fixedSize, const std::string &name) {
    if (std::memchr(name.data(), '\0', name.size()) != nullptr || fixedSize + name.size() + 1 > frameCapacity - 2) {
        return;
    }
    unsigned char payload[frameCapacity];
    if (fixedSize > 0) {
        std::memcpy(payload, fixed, fixedSize);
    }
    std::memcpy(payload + fixedSize, name.c_str(), name.size() + 1);
    sendFrame(code, payload, fixedSize + name.size() + 1);
}

void putLittleEndian32(unsigned char *out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

uint32_t littleEndian32(const unsigned char *in) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

uint64_t littleEndian64(const unsigned char *in) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

float floatFromBits(uint32_t bits) {
    float value = 0.0f;
    static_assert(sizeof(value) == sizeof(bits), "IEEE single floats expected");
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The text from offset up to its NUL, never past the payload's end nor longer
// than an event's name may be.
std::string textAt(const unsigned char *payload, std::size_t size, std::size_t offset) {
    if (offset >= size) {
        return std::string();
    }
    const std::size_t room = std::min(size - offset, maxNameBytes);
    const void *nul = std::memchr(payload + offset, '\0', room);
    const std::size_t length = nul != nullptr ? static_cast<const unsigned char *>(nul) - (payload + offset) : room;
    return std::string(reinterpret_cast<const char *>(payload + offset), length);
}

// Fills the event record from one frame's code and payload; false when the
// frame yields no event (an unknown code or too short a payload).
bool decodeEvent(int code, const unsigned char *payload, std::size_t size, SteamShimEvent &event) {
    event = SteamShimEvent();
    event.type = code;
    switch (code) {
    case SHIMEVENT_BYE:
        return true;
    case SHIMEVENT_STATSRECEIVED:
    case SHIMEVENT_STATSSTORED:
        if (size < 1) {
            return false;
        }
        event.okay = payload[0] != 0 ? 1 : 0;
        return true;
    case SHIMEVENT_SETACHIEVEMENT:
        if (size < 3) {
            return false;
        }
        event.ivalue = payload[0] != 0 ? 1 : 0;
        event.okay = payload[1] != 0 ? 1 : 0;
        event.name = textAt(payload, size, 2);
        return true;
    case SHIMEVENT_GETACHIEVEMENT:
        if (size < 10) {
            return false;
        }
        // 0 and 1 are the achievement's state; anything else says the shim
        // could not tell.
        if (payload[0] <= 1) {
            event.ivalue = payload[0];
        } else {
            event.okay = 0;
        }
        event.epochsecs = littleEndian64(payload + 1);
        event.name = textAt(payload, size, 9);
        return true;
    case SHIMEVENT_RESETSTATS:
        if (size != 2) {
            return false;
        }
        event.ivalue = payload[0] != 0 ? 1 : 0;
        event.okay = payload[1] != 0 ? 1 : 0;
        return true;
    case SHIMEVENT_SETSTATI:
    case SHIMEVENT_GETSTATI:
    case SHIMEVENT_SETSTATF:
    case SHIMEVENT_GETSTATF: {
        if (size < 5) {
            return false;
        }
        event.okay = payload[0] != 0 ? 1 : 0;
        const uint32_t bits = littleEndian32(payload + 1);
        if (code == SHIMEVENT_SETSTATI || code == SHIMEVENT_GETSTATI) {
            event.ivalue = static_cast<int32_t>(bits);
        } else {
            // Kept whole: minutes played carry a fraction that must survive
            // every read and write back.
            event.fvalue = floatFromBits(bits);
        }
        event.name = textAt(payload, size, 5);
        return true;
    }
    case SHIMEVENT_GETPERSONANAME:
    case SHIMEVENT_GETCURRENTGAMELANGUAGE:
        event.name = textAt(payload, size, 0);
        return true;
    default:
        return false;
    }
}

void dropFront(std::size_t count) {
    LinkState &state = link();
    std::memmove(state.buffer, state.buffer + count, state.held - count);
    state.held -= count;
}

// A length byte of 0 announces no frame at all; taken as one, it would never
// be complete and would hold up the link for good.
void dropEmptyLengthBytes() {
    LinkState &state = link();
    std::size_t zeros = 0;
    while (zeros < state.held && state.buffer[zeros] == 0) {
        ++zeros;
    }
    if (zeros > 0) {
        dropFront(zeros);
    }
}

bool frameComplete() {
    const LinkState &state = link();
    return state.held > 0 && state.held > state.buffer[0];
}

}  // namespace

bool steamShimInit() {
    std::printf("Initializing Steam Shim...\n");
    const int readHandle = handleFromEnvironment("STEAMSHIM_READHANDLE");
    const int writeHandle = handleFromEnvironment("STEAMSHIM_WRITEHANDLE");
    if (readHandle == 0 || writeHandle == 0) {
        return false;
    }
    // Programs the game starts (archive tools) must not keep the shim's pipe
    // open after the game has gone.
    ::fcntl(readHandle, F_SETFD, FD_CLOEXEC);
    ::fcntl(writeHandle, F_SETFD, FD_CLOEXEC);
    LinkState &state = link();
    state.readEnd.reset(readHandle);
    state.writeEnd.reset(writeHandle);
    state.held = 0;
    std::printf("Init of Steam Shim successful!\n");
    return true;
}

void steamShimDeinit() {
    if (link().writeEnd.isOpen()) {
        sendBare(SHIMCMD_BYE);
    }
    closeLink();
}

bool steamShimIsOpen() { return isOpen(); }

void steamShimRequestStats() { sendBare(SHIMCMD_REQUESTSTATS); }

void steamShimStoreStats() { sendBare(SHIMCMD_STORESTATS); }

void steamShimSetAchievement(const std::string &name, bool enable) {
    const unsigned char flag = enable ? 1 : 0;
    sendNamed(SHIMCMD_SETACHIEVEMENT, &flag, 1, name);
}

void steamShimGetAchievement(const std::string &name) { sendNamed(SHIMCMD_GETACHIEVEMENT, nullptr, 0, name); }

void steamShimResetStats(bool alsoAchievements) {
    const unsigned char flag = alsoAchievements ? 1 : 0;
    sendFrame(SHIMCMD_RESETSTATS, &flag, 1);
}

void steamShimSetStatI(const std::string &name, int32_t value) {
    unsigned char fixed[4];
    putLittleEndian32(fixed, static_cast<uint32_t>(value));
    sendNamed(SHIMCMD_SETSTATI, fixed, sizeof(fixed), name);
}

void steamShimGetStatI(const std::string &name) { sendNamed(SHIMCMD_GETSTATI, nullptr, 0, name); }

void steamShimSetStatF(const std::string &name, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    unsigned char fixed[4];
    putLittleEndian32(fixed, bits);
    sendNamed(SHIMCMD_SETSTATF, fixed, sizeof(fixed), name);
}

void steamShimGetStatF(const std::string &name) { sendNamed(SHIMCMD_GETSTATF, nullptr, 0, name); }

void steamShimGetPersonaName() { sendBare(SHIMCMD_GETPERSONANAME); }

void steamShimGetCurrentGameLanguage() { sendBare(SHIMCMD_GETCURRENTGAMELANGUAGE); }

const SteamShimEvent *steamShimPump() {
    if (!isOpen()) {
        return nullptr;
    }
    LinkState &state = link();
    dropEmptyLengthBytes();
    if (!frameComplete() && state.readEnd.canReadWithoutBlocking()) {
        const ssize_t count = state.readEnd.readSome(state.buffer + state.held, frameCapacity - state.held);
        if (count <= 0) {
            sendBare(SHIMCMD_BYE);
            closeLink();
            return nullptr;
        }
        state.held += static_cast<std::size_t>(count);
        dropEmptyLengthBytes();
    }
    if (!frameComplete()) {
        if (state.held == 0) {
            sendBare(SHIMCMD_PUMP);
        }
        return nullptr;
    }
    const std::size_t frameSize = static_cast<std::size_t>(state.buffer[0]) + 1;
    const bool yielded = decodeEvent(state.buffer[1], state.buffer + 2, frameSize - 2, state.event);
    dropFront(frameSize);
    return yielded ? &state.event : nullptr;
}

}}  // namespace Zorvan::Game
