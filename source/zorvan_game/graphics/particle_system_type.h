#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "graphics/graphics_factory.h"
#include "graphics/particle_system_type_interface.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {
class AttackParticleSystem;
class GameParticleSystem;
class ParticleOwner;
class ParticleSystem;
class UnitParticleSystem;
class Model;
class RendererInterface;
class Texture2D;
}}  // namespace Shared::Graphics

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class ParticleElement;
class UnitParticleSystemType;

using LoadedFileList = Shared::Graphics::GraphicsFactory::LoadedFiles;

// The template of a particle effect as content describes it: texture, model,
// colours, sizes, speeds, emission and energy, team-colour flags and child
// effects. Read once while content loads, it then configures any number of
// particle systems. Words ("primitive", "mode") are kept as read and parsed
// only when a system is configured.
//
// Texture and model belong to the renderer's game-scope managers: a type only
// points at them. Child types are owned.
class ParticleSystemType : public Shared::Graphics::ParticleSystemTypeInterface {
public:
    // Logic updates per second: the file's speeds are per second, a system's
    // per update.
    static constexpr int updateFps = GameConstants::updateFps;
    // The pool of the system made for each child type.
    static constexpr int childParticleCount = 2000;

    ParticleSystemType();
    ~ParticleSystemType() override;
    ParticleSystemType(const ParticleSystemType &) = delete;
    // Copies every value and shares texture and model; every child of other
    // is appended as a deep copy behind the children this type already has.
    ParticleSystemType &operator=(const ParticleSystemType &other);

    bool getMinmaxEnabled() const override { return minmaxEnabled; }
    int getMinHp() const override { return minHp; }
    int getMaxHp() const override { return maxHp; }
    bool getMinmaxIsPercent() const override { return minmaxIsPercent; }

    // Adds a "ParticleSystemType" element under rootNode; child types are
    // written inside it, one "UnitParticleSystemType" wrapper each.
    virtual void saveGame(Shared::Xml::XmlNode *rootNode) const;
    // Reads rootNode's first "ParticleSystemType" child. Texture and model
    // are not restored.
    virtual void loadGame(const Shared::Xml::XmlNode *rootNode);

    // Reads a common particle element; dir is the folder of its file. The
    // element's own lookups only (no overriding element).
    void load(const Shared::Xml::XmlNode *particleSystemNode, const std::string &dir,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);
    void load(const ParticleElement &particleSystemNode, const std::string &dir,
              Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
              std::string parentLoader, std::string techtreePath);

    // Configures a projectile or splash system (its children included).
    void setValues(Shared::Graphics::AttackParticleSystem *ats);

    void setMinmaxEnabled(bool value) { minmaxEnabled = value; }
    void setMinHp(int value) { minHp = value; }
    void setMaxHp(int value) { maxHp = value; }
    void setMinmaxIsPercent(bool value) { minmaxIsPercent = value; }

    const std::string &getType() const { return type; }
    void setType(const std::string &value) { type = value; }
    Shared::Graphics::Texture2D *getTexture() const { return texture; }
    Shared::Graphics::Model *getModel() const { return model; }
    float getModelCycle() const { return modelCycle; }
    const std::string &getPrimitive() const { return primitive; }
    const Shared::Graphics::Vec3f &getOffset() const { return offset; }
    const Shared::Graphics::Vec4f &getColor() const { return color; }
    const Shared::Graphics::Vec4f &getColorNoEnergy() const { return colorNoEnergy; }
    float getSize() const { return size; }
    float getSizeNoEnergy() const { return sizeNoEnergy; }
    float getSpeed() const { return speed; }
    float getSpeedUpRelative() const { return speedUpRelative; }
    float getSpeedUpConstant() const { return speedUpConstant; }
    float getGravity() const { return gravity; }
    float getEmissionRate() const { return emissionRate; }
    int getEnergyMax() const { return energyMax; }
    int getEnergyVar() const { return energyVar; }
    const std::string &getMode() const { return mode; }
    bool getTeamcolorNoEnergy() const { return teamcolorNoEnergy; }
    bool getTeamcolorEnergy() const { return teamcolorEnergy; }
    int getAlternations() const { return alternations; }
    int getParticleSystemStartDelay() const { return particleSystemStartDelay; }
    int getChildCount() const { return static_cast<int>(children.size()); }
    const UnitParticleSystemType *getChild(int index) const { return children.at(index).get(); }

protected:
    // The values that every kind of game system takes the same way, in the
    // order both kinds set them: texture, primitive, offset, colours, speeds.
    void setCommonValues(Shared::Graphics::GameParticleSystem *system) const;
    // Deletes system after its descendants: a configuration that failed half
    // way leaves nothing behind, children are not owned by their parent.
    static void deleteSystemTree(Shared::Graphics::ParticleSystem *system);
    // A system of childParticleCount particles configured by childType, with
    // systems for its own children; nothing is left behind when it fails.
    static Shared::Graphics::UnitParticleSystem *newChildSystem(UnitParticleSystemType *childType,
                                                                Shared::Graphics::ParticleOwner *owner);
    // A new attack system of particleCount particles configured by this type
    // and then by setKindValues; deleted again when either fails.
    template <typename System, typename SetKindValues>
    System *newAttackSystem(int particleCount, Shared::Graphics::ParticleOwner *owner,
                            const SetKindValues &setKindValues) {
        System *system = new System(particleCount);
        try {
            system->setParticleOwner(owner);
            setValues(system);
            setKindValues(system);
            system->initParticleSystem();
        } catch (...) {
            deleteSystemTree(system);
            throw;
        }
        return system;
    }

    std::string type;
    Shared::Graphics::Texture2D *texture = nullptr;
    Shared::Graphics::Model *model = nullptr;
    float modelCycle = 0.0f;
    std::string primitive;
    Shared::Graphics::Vec3f offset;
    Shared::Graphics::Vec4f color;
    Shared::Graphics::Vec4f colorNoEnergy;
    float size = 0.0f;
    float sizeNoEnergy = 0.0f;
    float speed = 0.0f;
    float speedUpRelative = 0.0f;
    float speedUpConstant = 0.0f;
    float gravity = 0.0f;
    float emissionRate = 0.0f;
    int energyMax = 0;
    int energyVar = 0;
    std::string mode;
    bool teamcolorNoEnergy = false;
    bool teamcolorEnergy = false;
    int alternations = 0;
    int particleSystemStartDelay = 0;
    std::vector<std::unique_ptr<UnitParticleSystemType>> children;
    bool minmaxEnabled = false;
    int minHp = 0;
    int maxHp = 0;
    bool minmaxIsPercent = false;

private:
    void loadTexture(const ParticleElement &element, const std::string &dir,
                     Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
                     const std::string &parentLoader);
    void loadModel(const ParticleElement &element, const std::string &dir,
                   Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
                   std::string &parentLoader);
    void loadChildren(const ParticleElement &element, const std::string &dir,
                      Shared::Graphics::RendererInterface *renderer, LoadedFileList &loadedFileList,
                      const std::string &parentLoader, const std::string &techtreePath);
};

// The cycle of an alternating energy is energyMax / alternations updates: more
// alternations than energy would make it 0. Raises talvor_runtime_error then.
void checkAlternations(int alternations, int energyMax);

}}  // namespace Zorvan::Game
