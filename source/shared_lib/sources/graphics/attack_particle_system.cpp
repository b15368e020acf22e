/*
 * Writes an attack effect's shared part to saved-game XML, reads it back, and hands over or
 * discards effects made from a save. Loading measures the saved element first, its own particle
 * pool and then the tree of child effects, and only then lets the base class read it. A restored
 * effect may have a partner that no manager holds yet, marked by partnerUnmanaged; manageRestored
 * and deleteRestored each settle that mark along with the effect itself.
 */
#include "graphics/attack_particle_system.h"

#include <cstdio>
#include <string>

#include "graphics/particle_manager.h"
#include "graphics/particle_owner.h"
#include "graphics/saved_game_fields.h"
#include "util/conversion.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

namespace Shared { namespace Graphics {

using Shared::Platform::talvor_runtime_error;
using Shared::Util::formatFloat;
using Shared::Xml::XmlNode;

namespace {

// Needs no null checks: getChild and getAttribute raise talvor_runtime_error when the element or
// attribute is absent.
int savedPoolSize(const XmlNode *gameNode) {
    return gameNode->getChild("ParticleSystem")->getAttribute("particleCount")->getIntValue();
}

// Counts the child effects below gameNode (a "GameParticleSystem" element),
// refusing a pool larger than a child is made with, and stops as soon as
// there are more than the limit: a hostile element must not make the count
// itself run long.
void countSavedChildren(const XmlNode *gameNode, int &count) {
    // The count is passed by reference through the recursion, so the limit holds for the whole
    // tree, not for one level: two children, one with a child of its own, count as three.
    for (const XmlNode *childNode : gameNode->getChildList("UnitParticleSystem")) {
        if (++count > AttackParticleSystem::maxLoadedChildCount) {
            throw talvor_runtime_error("Saved attack effect has more than " +
                                       std::to_string(AttackParticleSystem::maxLoadedChildCount) + " child effects");
        }
        const XmlNode *childGameNode = childNode->getChild("GameParticleSystem");
        const int pool = savedPoolSize(childGameNode);
        if (pool < 0 || pool > AttackParticleSystem::maxLoadedChildParticleCount) {
            throw talvor_runtime_error("Saved attack effect has a child of " + std::to_string(pool) +
                                       " particles (0 to " +
                                       std::to_string(AttackParticleSystem::maxLoadedChildParticleCount) + ")");
        }
        // Each level has counted a child before it descends, so the child limit bounds the
        // recursion depth too.
        countSavedChildren(childGameNode, count);
    }
}

// Each child leaves its parent's list when it is deleted.
void deleteTree(ParticleSystem *system) {
    // The count is read anew each round because the deletion shrinks the list; the parent goes
    // last, while no child refers to it any more.
    while (system->getChildCount() > 0) {
        deleteTree(system->getChild(system->getChildCount() - 1));
    }
    delete system;
}

}  // namespace

AttackParticleSystem::AttackParticleSystem(int particleCount) : GameParticleSystem(particleCount) {
    primitive = pQuad;
}

void AttackParticleSystem::manageRestored(ParticleManager &manager, AttackParticleSystem *system) {
    if (system == nullptr) {
        return;
    }
    manager.manage(system);
    // The mark is cleared as the partner is handed over, so a later deleteRestored would leave the
    // partner alone.
    if (system->partnerUnmanaged) {
        system->partnerUnmanaged = false;
        manager.manage(system->getPartner());
    }
}

void AttackParticleSystem::deleteRestored(AttackParticleSystem *system) {
    if (system == nullptr) {
        return;
    }
    // Only a partner still marked is deleted here, and before the system, since the link to it is
    // read from the system.
    if (system->partnerUnmanaged) {
        // Deleting the partner clears the system's link to it.
        system->partnerUnmanaged = false;
        if (AttackParticleSystem *partner = system->getPartner()) {
            deleteTree(partner);
        }
    }
    deleteTree(system);
}

// The base class writes into the same new element, which is where loadAttackPart looks for all of
// these values.
void AttackParticleSystem::saveAttackPart(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("AttackParticleSystem");
    GameParticleSystem::saveGame(node);
    addFloatAttribute(node, "sizeNoEnergy", sizeNoEnergy);
    addFloatAttribute(node, "gravity", gravity);
}

// Works on the XML alone. The effect's own pool has a separate limit, and the effect is not
// counted among its children.
void AttackParticleSystem::checkSavedSizes(const XmlNode *attackNode) {
    const XmlNode *gameNode = attackNode->getChild("GameParticleSystem");
    const int pool = savedPoolSize(gameNode);
    if (pool < 0 || pool > maxLoadedAttackParticleCount) {
        throw talvor_runtime_error("Saved attack effect has a pool of " + std::to_string(pool) + " particles (0 to " +
                                   std::to_string(maxLoadedAttackParticleCount) + ")");
    }
    int children = 0;
    countSavedChildren(gameNode, children);
}

void AttackParticleSystem::loadAttackPart(const XmlNode *kindNode) {
    const XmlNode *node = kindNode->getChild("AttackParticleSystem");
    // Must stay ahead of loadGame, so that an oversized save raises its error before the base
    // class acts on those numbers.
    checkSavedSizes(node);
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
    // snprintf cuts a text longer than the buffer and still ends it with a zero.
    char text[Shared::Util::SystemFlags::LOG_LINE_BUFFER_SIZE];
    std::snprintf(text, sizeof(text), "LINE: %d %s = %f", line, name, static_cast<double>(value));
    particleOwner->logParticleInfo(text);
}

}}  // namespace Shared::Graphics
