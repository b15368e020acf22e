#pragma once

#include <string>

#include "graphics/particle_system_type.h"

namespace Shared { namespace Graphics {
class UnitParticleSystem;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The type of every effect that sits on something in the world: skill and
// damage particles of units, attack-boost effects, and every child effect of
// a particle type. Adds the emitter shape, radius, direction, day and night
// visibility, delay and lifetime to the common particle element.
class UnitParticleSystemType : public ParticleSystemType {
public:
    UnitParticleSystemType();
    ~UnitParticleSystemType() override;
    UnitParticleSystemType(const UnitParticleSystemType &) = delete;
    // The common copy (children deep-copied), then the unit values.
    UnitParticleSystemType &operator=(const UnitParticleSystemType &other);

    // Reads the particle file path (in folder dir); elements written inside
    // particleFileNode (may be null) replace the file's. Errors name the file.
    void load(const Shared::Xml::XmlNode *particleFileNode, const std::string &dir, const std::string &path,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);
    // Reads a unit particle element: the common values, then the unit ones.
    void load(const Shared::Xml::XmlNode *particleSystemNode, const std::string &dir,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);
    void load(const ParticleElement &particleSystemNode, const std::string &dir,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);

    // Configures ups and makes a system of 2000 particles for every child
    // type, recursively. A static effect (staticParticleCount > 0) emits
    // nothing new and does not move: this type's direction becomes zero too.
    void setValues(Shared::Graphics::UnitParticleSystem *ups);

    // The base element, then a sibling "UnitParticleSystemType" element.
    void saveGame(Shared::Xml::XmlNode *rootNode) const override;
    // Reads both elements from rootNode.
    void loadGame(const Shared::Xml::XmlNode *rootNode) override;

    void setStartTime(float value) { startTime = value; }
    float getStartTime() const { return startTime; }
    void setEndTime(float value) { endTime = value; }
    float getEndTime() const { return endTime; }

    int getShape() const { return shape; }
    float getAngle() const { return angle; }
    float getRadius() const { return radius; }
    float getMinRadius() const { return minRadius; }
    float getEmissionRateFade() const { return emissionRateFade; }
    const Shared::Graphics::Vec3f &getDirection() const { return direction; }
    bool getRelative() const { return relative; }
    const std::string &getMeshName() const { return meshName; }
    bool getRelativeDirection() const { return relativeDirection; }
    bool getFixed() const { return fixed; }
    int getStaticParticleCount() const { return staticParticleCount; }
    bool getIsVisibleAtNight() const { return isVisibleAtNight; }
    bool getIsVisibleAtDay() const { return isVisibleAtDay; }
    bool getIsDaylightAffected() const { return isDaylightAffected; }
    bool getRadiusBasedStartenergy() const { return radiusBasedStartenergy; }
    int getDelay() const { return delay; }
    int getLifetime() const { return lifetime; }

protected:
    int shape = 0;
    float angle = 0.0f;
    float radius = 0.0f;
    float minRadius = 0.0f;
    float emissionRateFade = 0.0f;
    Shared::Graphics::Vec3f direction;
    bool relative = false;
    std::string meshName;
    bool relativeDirection = false;
    bool fixed = false;
    int staticParticleCount = 0;
    bool isVisibleAtNight = true;
    bool isVisibleAtDay = true;
    bool isDaylightAffected = false;
    bool radiusBasedStartenergy = false;
    int delay = 0;
    int lifetime = 0;
    float startTime = 0.0f;
    float endTime = 1.0f;

private:
    void loadShape(const ParticleElement &element);
    void loadRadius(const ParticleElement &element);
    void loadTiming(const ParticleElement &element);
};

}}  // namespace Zorvan::Game
