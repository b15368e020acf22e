#pragma once

namespace Shared { namespace Platform {
class Mutex;
}}

namespace Zorvan { namespace Game {

class ConnectionSlot;

// What a slot's worker thread may ask of the server that owns the slot.
class ConnectionSlotCallbackInterface {
public:
    // An index outside 0..7 raises talvor_runtime_error "playerIndex is invalid".
    virtual bool isClientConnected(int playerIndex) = 0;
    virtual bool getAllowInGameJoin() = 0;
    // With lockMutex the entry is read under the index's slot mutex.
    virtual ConnectionSlot *getSlot(int playerIndex, bool lockMutex) = 0;
    virtual Shared::Platform::Mutex *getSlotMutex(int playerIndex) = 0;
    virtual ~ConnectionSlotCallbackInterface() = default;
};

}}  // namespace Zorvan::Game
