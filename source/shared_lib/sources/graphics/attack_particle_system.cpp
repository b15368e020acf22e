#include "graphics/attack_particle_system.h"

#include <cstdio>

#include "graphics/particle_manager.h"
#include "graphics/particle_owner.h"
#include "graphics/saved_game_fields.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Util::formatFloat;
using Shared::Xml::XmlNode;

AttackParticleSystem::AttackParticleSystem(int particleCount) : GameParticleSystem(particleCount) {
    primitive = pQuad;
}

void AttackParticleSystem::manageRestored(ParticleManager &manager, AttackParticleSystem *system) {
    if (system == nullptr) {
        return;
    }
    manager.manage(system);
    if (system->partnerUnmanaged) {
        system->partnerUnmanaged = false;
        manager.manage(system->getPartner());
    }
}

void AttackParticleSystem::saveAttackPart(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("AttackParticleSystem");
    GameParticleSystem::saveGame(node);
    addFloatAttribute(node, "sizeNoEnergy", sizeNoEnergy);
    addFloatAttribute(node, "gravity", gravity);
}

void AttackParticleSystem::loadAttackPart(const XmlNode *kindNode) {
    const XmlNode *node = kindNode->getChild("AttackParticleSystem");
    GameParticleSystem::loadGame(node);
    sizeNoEnergy = readFloatAttribute(node, "sizeNoEnergy");
    gravity = readFloatAttribute(node, "gravity");
}

std::string AttackParticleSystem::attackPartText() const {
    std::string text = GameParticleSystem::toString();
    text += "\nAttackParticleSystem ";
    text += "\nsizeNoEnergy = " + formatFloat(sizeNoEnergy, 2);
    text += "\ngravity = " + formatFloat(gravity, 2);
    return text;
}

void AttackParticleSystem::logToOwner(int line, const char *name, float value) const {
    if (particleOwner == nullptr) {
        return;
    }
    char text[Shared::Util::SystemFlags::LOG_LINE_BUFFER_SIZE];
    std::snprintf(text, sizeof(text), "LINE: %d %s = %f", line, name, static_cast<double>(value));
    particleOwner->logParticleInfo(text);
}

}}  // namespace Shared::Graphics
