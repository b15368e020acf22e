#pragma once

#include <string>

#include "graphics/particle_system_type.h"

namespace Shared { namespace Graphics {
class ParticleOwner;
class SplashParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The type of the burst where a projectile lands: the common particle values
// plus how fast the emission dies down and how the particles spread.
class ParticleSystemTypeSplash : public ParticleSystemType {
public:
    ParticleSystemTypeSplash();
    ~ParticleSystemTypeSplash() override;

    // Reads the particle file path (in folder dir); elements written inside
    // particleFileNode (may be null) replace the file's. Errors name the file.
    void load(const Shared::Xml::XmlNode *particleFileNode, const std::string &dir, const std::string &path,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);

    // A new configured splash of 1000 particles, owned by the caller.
    Shared::Graphics::SplashParticleSystem *create(Shared::Graphics::ParticleOwner *owner);

    // The base element, then a sibling "ParticleSystemTypeSplash".
    void saveGame(Shared::Xml::XmlNode *rootNode) const override;
    // Both elements, so that a restored attack can still splash.
    void loadGame(const Shared::Xml::XmlNode *rootNode) override;

    float getEmissionRateFade() const { return emissionRateFade; }
    float getVerticalSpreadA() const { return verticalSpreadA; }
    float getVerticalSpreadB() const { return verticalSpreadB; }
    float getHorizontalSpreadA() const { return horizontalSpreadA; }
    float getHorizontalSpreadB() const { return horizontalSpreadB; }

private:
    void loadSpread(const ParticleElement &element);

    float emissionRateFade = 0.0f;
    float verticalSpreadA = 0.0f;
    float verticalSpreadB = 0.0f;
    float horizontalSpreadA = 0.0f;
    float horizontalSpreadB = 0.0f;
};

}}  // namespace Zorvan::Game
