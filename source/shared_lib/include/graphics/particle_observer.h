#pragma once

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Shared { namespace Graphics {

class ParticleSystem;

// Watches one system and is told once when it starts to fade (the game's attack
// damager applies its hit then). A system owns its observer until it has told
// it; the observer usually clears itself with setObserver(nullptr) and deletes
// itself in update.
class ParticleObserver {
public:
    virtual ~ParticleObserver() = default;
    virtual void update(ParticleSystem *particleSystem) = 0;
    // Writes the observer's own child inside the system's saved element.
    virtual void saveGame(Shared::Xml::XmlNode *particleSystemNode) = 0;
    // Reads it back; called by whoever recreates the observer (a system's own
    // loadGame does not restore its observer). context is the caller's.
    virtual void loadGame(const Shared::Xml::XmlNode *particleSystemNode, void *context) = 0;
};

}}  // namespace Shared::Graphics
