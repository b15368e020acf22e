#pragma once

#include <string>

#include "graphics/particle_system_type.h"

namespace Shared { namespace Graphics {
class ParticleOwner;
class ProjectileParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The type of a projectile's flight: the common particle values plus the
// trajectory ("linear", "parabolic" or "spiral", parsed by create), its speed
// per update, and the scale and frequency of curved paths.
class ParticleSystemTypeProjectile : public ParticleSystemType {
public:
    ParticleSystemTypeProjectile();
    ~ParticleSystemTypeProjectile() override;

    // Reads the particle file path (in folder dir); elements written inside
    // particleFileNode (may be null) replace the file's. Errors name the file.
    void load(const Shared::Xml::XmlNode *particleFileNode, const std::string &dir, const std::string &path,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);

    // A new configured projectile of 1000 particles, owned by the caller.
    Shared::Graphics::ProjectileParticleSystem *create(Shared::Graphics::ParticleOwner *owner);

    // The base element, then a sibling "ParticleSystemTypeProjectile".
    void saveGame(Shared::Xml::XmlNode *rootNode) const override;
    // Both elements, so that a restored attack can still fire.
    void loadGame(const Shared::Xml::XmlNode *rootNode) override;

    const std::string &getTrajectory() const { return trajectory; }
    float getTrajectorySpeed() const { return trajectorySpeed; }
    float getTrajectoryScale() const { return trajectoryScale; }
    float getTrajectoryFrequency() const { return trajectoryFrequency; }

private:
    void loadTrajectory(const ParticleElement &element);

    std::string trajectory;
    float trajectorySpeed = 0.0f;
    float trajectoryScale = 0.0f;
    float trajectoryFrequency = 0.0f;
};

}}  // namespace Zorvan::Game
