#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/base_color_pick_entity.h"
#include "graphics/particle_owner.h"
#include "graphics/vec.h"
#include "type_instances/resource.h"
#include "world/cell_pos.h"

namespace Shared { namespace Graphics {
class Model;
class ParticleSystem;
class UnitParticleSystem;
}}  // namespace Shared::Graphics

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class ObjectModelType;
class ObjectParticleSystemType;
class ObjectType;
class ResourceType;
class TechTree;

// One thing standing on a surface cell: a variation of a tileset object kind
// (a tree, a rock), a resource patch, or both. Its surface cell owns it; the
// object owns its resource. Its particle systems belong to the game scope's
// particle manager, which tells the object when one of them ends.
//
// The random offset, rotation and variation are drawn from a generator seeded
// with the position alone, so every peer dresses the map the same way.
class Object : public Shared::Graphics::BaseColorPickEntity, public Shared::Graphics::ParticleOwner {
public:
    // objectType may be null (a pure resource patch); not owned.
    Object(const ObjectType *objectType, const Shared::Graphics::Vec3f &pos, const Vec2i &mapPos);
    ~Object() override;
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    // The resource's description and " : " when there is one, then mapPos.
    std::string getPickName() const override;
    // Every particle system is taken off the list, the last first, and the
    // ones the manager still holds fade out.
    void end();
    // ParticleOwner: the manager is about to delete particleSystem.
    void end(Shared::Graphics::ParticleSystem *particleSystem) override { onParticleSystemEnded(particleSystem); }
    void logParticleInfo(const std::string & /*info*/) override {}
    void onParticleSystemEnded(Shared::Graphics::ParticleSystem *particleSystem);

    const ObjectType *getType() const { return objectType; }
    Resource *getResource() const { return resource.get(); }
    // The kind's model of the chosen variation, else the resource type's.
    const Shared::Graphics::Model *getModelPtr() const;
    // The kind's "walkable"; false without a kind.
    bool getWalkable() const;
    // Replaces any resource by a new patch of resourceType at position, then
    // adds the resource type's effects.
    void setResource(const ResourceType *resourceType, const Vec2i &position);

    // The effects of the chosen variation of the kind, if it has any.
    void initParticles();
    // One effect per type, in order; nothing headless, with "TilesetParticles"
    // off, without a particle manager or when the object already has effects.
    void initParticlesFromTypes(const std::vector<ObjectParticleSystemType *> &particleTypes);

    const Shared::Graphics::Vec3f &getPos() const { return pos; }
    const Shared::Graphics::Vec3f getConstPos() const { return pos; }
    // Sets the height and moves the effects the manager still holds along.
    void setHeight(float height);
    float getRotation() const { return rotation; }
    int getVariation() const { return variation; }
    int getLastRenderFrame() const { return lastRenderFrame; }
    void setLastRenderFrame(int value) { lastRenderFrame = value; }
    const Vec2i &getMapPos() const { return mapPos; }
    bool isVisible() const { return visible; }
    void setVisible(bool value);
    bool isAnimated() const { return animated; }
    float getAnimProgress() const { return animProgress; }
    // One world step of the animation (40 a second); wraps to 0 after 1.
    void updateAnimation();
    // Asks the processor for the fields updateAnimation reads, ahead of the
    // call: the world's walk over every animated object of a large map
    // otherwise waits on each object's memory in turn.
    void prefetchAnimationState() const {
        __builtin_prefetch(this);
        __builtin_prefetch(&animProgress);
    }
    float getHighlight() const { return highlight; }
    void resetHighlight() { highlight = 1.0f; }
    // Fades the highlight out in half a second of world steps.
    void updateHighlight();
    int getParticleSystemCount() const { return static_cast<int>(unitParticleSystems.size()); }

    // Adds an "Object" child under cellNode.
    void saveGame(Shared::Xml::XmlNode *cellNode) const;
    // Reads the first "Object" child of cellNode. The kind, the effects and
    // the animation come from the map file, not from the saved game; the
    // saved resource is read only onto a resource the map file made.
    void loadGame(const Shared::Xml::XmlNode *cellNode, const TechTree *techTree);

private:
    // The variation's options, or null without a kind or variation.
    const ObjectModelType *chosenModelType() const;
    // Whether effects may be made now: a particle manager, no effects yet,
    // "TilesetParticles" on.
    bool mayAddParticles() const;
    void addParticleSystem(ObjectParticleSystemType *particleType);

    const ObjectType *objectType;
    std::vector<Shared::Graphics::UnitParticleSystem *> unitParticleSystems;
    std::unique_ptr<Resource> resource;
    Shared::Graphics::Vec3f pos;
    float rotation = 0.0f;
    int variation = 0;
    int lastRenderFrame = 0;
    Vec2i mapPos;
    bool visible = false;
    bool animated = false;
    float animProgress = 0.0f;
    float highlight = 0.0f;
};

}}  // namespace Zorvan::Game
