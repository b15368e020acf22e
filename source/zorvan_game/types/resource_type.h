#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/particle_system_type.h"
#include "types/displayable_type.h"

namespace Shared { namespace Graphics { class Model; }}
namespace Shared { namespace Util { class Checksum; }}

namespace Zorvan { namespace Game {

class ObjectParticleSystemType;

// How a resource enters the game; the numbers are those of saved games.
enum ResourceClass { rcTech = 0, rcTileset = 1, rcStatic = 2, rcConsumable = 3 };

// One kind of resource of a tech tree, read from "resources/<name>/<name>.xml".
// It owns the particle types of its map objects, so it is never copied: costs,
// stores and map cells point at the one object in the tech tree's list.
class ResourceType : public DisplayableType {
public:
    typedef std::vector<std::unique_ptr<ObjectParticleSystemType>> ObjectParticleTypes;

    ResourceType();
    ~ResourceType() override;
    ResourceType(const ResourceType &) = delete;
    ResourceType &operator=(const ResourceType &) = delete;

    // Reads the definition in folder (name = its last component) and adds the
    // file to both checksums. Every failure becomes one talvor_runtime_error
    // "Error loading resource type: <file>\nMessage: <cause>".
    void load(const std::string &folder, Shared::Util::Checksum *checksum, Shared::Util::Checksum *techtreeChecksum,
              LoadedFileList &loadedFileList, const std::string &techtreePath);

    // Translated: the tech tree's text of "ResourceTypeName_" + name, else name.
    std::string getName(bool translated = false) const override;

    ResourceClass getClass() const { return resourceClass; }
    int getTilesetObject() const { return tilesetObject; }
    int getResourceNumber() const { return resourceNumber; }
    int getInterval() const { return interval; }
    int getDefaultAmount() const { return defaultAmount; }
    bool getRecoupCost() const { return recoupCost; }
    bool getDisplayInHud() const { return displayInHud; }
    const Shared::Graphics::Model *getModel() const { return model; }
    const ObjectParticleTypes &getObjectParticleSystemTypes() const { return particleTypes; }

    // Frees the in-memory pixel copies of the model's textures.
    void deletePixels();

    // "tech", "tileset", "static" or "consumable", compared exactly; any other
    // text raises talvor_runtime_error.
    static ResourceClass strToRc(const std::string &text);

private:
    void loadTechClass(const Shared::Xml::XmlNode *typeNode, const std::string &resourceFolder,
                       const std::string &sourceFile, LoadedFileList &loadedFileList, const std::string &techtreePath);

    ResourceClass resourceClass = rcTech;
    int tilesetObject = 0;
    int resourceNumber = 0;
    int interval = 0;
    int defaultAmount = 0;
    bool recoupCost = true;
    bool displayInHud = true;
    Shared::Graphics::Model *model = nullptr;
    ObjectParticleTypes particleTypes;
};

}}  // namespace Zorvan::Game
