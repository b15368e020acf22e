#pragma once

#include <vector>

namespace Shared { namespace Graphics {
class Model;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class ObjectParticleSystemType;

// One model variation of a tileset object kind with the options the tileset
// gives it. The model belongs to the renderer; the particle types are owned,
// so a variation cannot be copied.
class ObjectModelType {
public:
    typedef std::vector<ObjectParticleSystemType *> ParticleTypes;

    // model may be null (no graphics).
    explicit ObjectModelType(Shared::Graphics::Model *model);
    ~ObjectModelType();
    ObjectModelType(const ObjectModelType &) = delete;
    ObjectModelType &operator=(const ObjectModelType &) = delete;

    // The variation owns the type from now on.
    void addParticleSystem(ObjectParticleSystemType *particleSystem);

    Shared::Graphics::Model *getModel() const { return model; }
    const ParticleTypes &getParticleTypes() const { return particleTypes; }
    bool hasParticles() const { return !particleTypes.empty(); }
    bool getRotationAllowed() const { return rotationAllowed; }
    bool getRandomPositionEnabled() const { return randomPositionEnabled; }
    bool getSmoothTwoFrameAnim() const { return smoothTwoFrameAnim; }
    int getAnimSpeed() const { return animSpeed; }

    void setRotationAllowed(bool value) { rotationAllowed = value; }
    void setRandomPositionEnabled(bool value) { randomPositionEnabled = value; }
    void setSmoothTwoFrameAnim(bool value) { smoothTwoFrameAnim = value; }
    void setAnimSpeed(int value) { animSpeed = value; }

private:
    Shared::Graphics::Model *model;
    ParticleTypes particleTypes;
    bool rotationAllowed = false;
    bool randomPositionEnabled = false;
    bool smoothTwoFrameAnim = false;
    int animSpeed = 0;
};

}}  // namespace Zorvan::Game
