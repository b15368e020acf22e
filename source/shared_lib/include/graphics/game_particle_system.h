#pragma once

#include <string>
#include <vector>

#include "graphics/particle_system.h"

namespace Shared { namespace Graphics {

class Model;
class UnitParticleSystem;

// The particle system of the game's own effects (unit, projectile and splash
// kinds): child systems that follow it, a model drawn with the particles and
// animated through a tween, quad or line particles, an offset at which the
// children sit, and a direction.
//
// Children are not owned: each is a system of the particle manager in its own
// right (ParticleManager::manage adds a system's children too) and is deleted
// there. addChild links a child to its parent with
// UnitParticleSystem::setParentParticleSystem; a child that is destroyed first
// leaves its parent's list through removeChild, and the parent's destructor
// unlinks every child (setParentParticleSystem(nullptr)) and makes it fade.
class GameParticleSystem : public ParticleSystem {
public:
    enum Primitive { pQuad = 0, pLine = 1 };

    explicit GameParticleSystem(int particleCount);
    ~GameParticleSystem() override;

    void render(ParticleRenderer *particleRenderer, ModelRenderer *modelRenderer) const override;
    // The children are placed at newPos - offset, not at newPos.
    void setPos(const Vec3f &newPos) override;
    int getChildCount() const override;
    // Raises std::out_of_range for an index that names no child.
    ParticleSystem *getChild(int index) override;
    std::string toString() const override;
    // Adds a "GameParticleSystem" element (the base and child elements inside).
    void saveGame(Shared::Xml::XmlNode *parentNode) const override;
    // Reads node's first "GameParticleSystem" child; its "UnitParticleSystem"
    // children become new children of 2000 particles each.
    void loadGame(const Shared::Xml::XmlNode *node) override;

    // Model path restored by loadGame, for the renderer to load when model is
    // still null. Kept as a name only: this code never opens it.
    virtual std::string getModelFileLoadDeferred() const { return modelFileLoadDeferred; }

    // "quad" 0, "line" 1, exact words; others raise talvor_runtime_error.
    static int strToPrimitive(const std::string &word);

    // Appends child (no duplicate test) and makes this system its parent.
    void addChild(UnitParticleSystem *child);
    // Drops the entry equal to child, keeping the order of the others.
    void removeChild(UnitParticleSystem *child);

    void setOffset(const Vec3f &newOffset);
    // The model's animation phase from a relative value in [0, 1] or an
    // absolute one taken modulo modelCycle; both are passed on to every child.
    void setTween(float relative, float absolute);

    // Configuration that the particle types set as read from content.
    void setPrimitive(int value) { primitive = value; }
    void setModel(Model *value) { model = value; }
    void setModelCycle(float value) { modelCycle = value; }
    void setDirection(const Vec3f &value) { direction = value; }

    int getPrimitive() const { return primitive; }
    Model *getModel() const { return model; }
    float getModelCycle() const { return modelCycle; }
    const Vec3f &getOffset() const { return offset; }
    const Vec3f &getDirection() const { return direction; }
    float getTween() const { return tween; }

protected:
    // Every child to pos - offset (not truncated); grandchildren follow their
    // own parent.
    void positionChildren();
    // Every child (and its descendants) turned to the heading of direction,
    // in degrees.
    void rotateChildren();

    std::vector<UnitParticleSystem *> children;
    int primitive = pQuad;
    std::string modelFileLoadDeferred;
    // Belongs to the renderer's model manager.
    Model *model = nullptr;
    // 0: the model follows the relative tween value.
    float modelCycle = 0.0f;
    Vec3f offset;
    Vec3f direction{0.0f, 1.0f, 0.0f};
    float tween = 0.0f;
};

}}  // namespace Shared::Graphics
