/*
 * Reads the flight settings of a projectile from a particle file and builds configured projectile
 * systems from them. Loading takes the common values through the base class and the trajectory
 * from the same element; create then copies both into a new system. Saving and restoring follow
 * the same split, base first and trajectory second, in two sibling elements. The trajectory stays
 * a word throughout and becomes the system's own trajectory value only in create.
 */
#include "graphics/particle_system_type_projectile.h"

#include "graphics/particle_element.h"
#include "graphics/particle_file.h"
#include "graphics/projectile_particle_system.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::ParticleOwner;
using Shared::Graphics::ProjectileParticleSystem;
using Shared::Graphics::RendererInterface;
using Shared::Xml::XmlNode;

namespace {

const int projectileParticleCount = 1000;

}  // namespace

ParticleSystemTypeProjectile::ParticleSystemTypeProjectile() = default;

ParticleSystemTypeProjectile::~ParticleSystemTypeProjectile() = default;

// This load hides the base class overloads of the same name, so the callback has to call
// ParticleSystemType::load by its qualified name.
void ParticleSystemTypeProjectile::load(const XmlNode *particleFileNode, const std::string &dir,
                                        const std::string &path, RendererInterface *renderer,
                                        LoadedFileList &loadedFileList, std::string parentLoader,
                                        std::string techtreePath) {
    ParticleFile::read(particleFileNode, path, loadedFileList, parentLoader, techtreePath,
                       "Zorvan::Game::ParticleSystemTypeProjectile::load", [&](const ParticleElement &element) {
                           ParticleSystemType::load(element, dir, renderer, loadedFileList, parentLoader,
                                                    techtreePath);
                           loadTrajectory(element);
                       });
}

void ParticleSystemTypeProjectile::loadTrajectory(const ParticleElement &element) {
    // The speed, scale and frequency belong to the trajectory element itself:
    // they are not looked up in the file behind an overriding element.
    const XmlNode *trajectoryNode = element.getChild("trajectory");
    trajectory = trajectoryNode->getAttribute("type")->getPortableValue();
    // The file's speed is per second, the stored one per update: at 40 updates a second, a speed
    // of 60 would be kept as 1.5.
    trajectorySpeed = trajectoryNode->getChild("speed")->getAttribute("value")->getFloatValue() /
                      static_cast<float>(updateFps);
    // A child is looked up only where the path uses it. "linear" reads neither and keeps 1 for
    // both, "parabolic" reads the scale and keeps frequency 1, "spiral" reads both. Another word
    // is treated like "linear" here, as parsing waits until create.
    const bool curved = trajectory == "parabolic" || trajectory == "spiral";
    trajectoryScale = curved ? trajectoryNode->getChild("scale")->getAttribute("value")->getFloatValue() : 1.0f;
    trajectoryFrequency =
        trajectory == "spiral" ? trajectoryNode->getChild("frequency")->getAttribute("value")->getFloatValue()
                               : 1.0f;
}

ProjectileParticleSystem *ParticleSystemTypeProjectile::create(ParticleOwner *owner) {
    // The callback runs after the common values are set and before initParticleSystem, so the
    // system starts with its trajectory in place. If parsing the word throws, newAttackSystem
    // deletes the system and passes the exception on.
    return newAttackSystem<ProjectileParticleSystem>(projectileParticleCount, owner,
                                                     [this](ProjectileParticleSystem *ps) {
                                                         ps->setTrajectory(
                                                             ProjectileParticleSystem::strToTrajectory(trajectory));
                                                         ps->setTrajectorySpeed(trajectorySpeed);
                                                         ps->setTrajectoryScale(trajectoryScale);
                                                         ps->setTrajectoryFrequency(trajectoryFrequency);
                                                     });
}

void ParticleSystemTypeProjectile::saveGame(XmlNode *rootNode) const {
    ParticleSystemType::saveGame(rootNode);
    XmlNode *node = rootNode->addChild("ParticleSystemTypeProjectile");
    node->addAttribute("trajectory", trajectory);
    // This speed is already per update, and loadGame reads it back without dividing by updateFps
    // again.
    node->addAttribute("trajectorySpeed", savedFloat(trajectorySpeed));
    node->addAttribute("trajectoryScale", savedFloat(trajectoryScale));
    node->addAttribute("trajectoryFrequency", savedFloat(trajectoryFrequency));
}

void ParticleSystemTypeProjectile::loadGame(const XmlNode *rootNode) {
    ParticleSystemType::loadGame(rootNode);
    // Without the element the base values are restored all the same and the trajectory fields keep
    // what they held.
    if (!rootNode->hasChild("ParticleSystemTypeProjectile")) {
        return;
    }
    const XmlNode *node = rootNode->getChild("ParticleSystemTypeProjectile");
    trajectory = node->getAttribute("trajectory")->getValue();
    trajectorySpeed = node->getAttribute("trajectorySpeed")->getFloatValue();
    trajectoryScale = node->getAttribute("trajectoryScale")->getFloatValue();
    trajectoryFrequency = node->getAttribute("trajectoryFrequency")->getFloatValue();
}

}}  // namespace Zorvan::Game
