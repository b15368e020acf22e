#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/particle_system_type.h"
#include "graphics/vec.h"

namespace Zorvan { namespace Game {

class ObjectModelType;

// One kind of map object of a tileset (trees, rocks, ...): its model
// variations, walkability, height and minimap colour. A tileset holds ten by
// value, numbered 0 to 9 in file order. Owns its variations, so it cannot be
// copied.
class ObjectType {
public:
    ObjectType();
    ~ObjectType();
    ObjectType(const ObjectType &) = delete;
    ObjectType &operator=(const ObjectType &) = delete;

    // The model count is not kept: the list grows with each loadModel.
    void init(int modelCount, int objectClass, bool walkable, int height);
    // Adds a variation with the model at modelPath (none without graphics) and
    // takes the kind's colour from the centre pixel of that model's first
    // texture, black when it has none. Returns the new variation, owned here.
    ObjectModelType *loadModel(const std::string &modelPath, LoadedFileList *loadedFileList,
                               std::string parentLoader);
    // Frees the CPU copies of the pixels of every variation's model. The
    // colour is read before, so the tileset calls this after every kind is
    // loaded.
    void deletePixels();

    std::size_t getModelCount() const { return modelTypes.size(); }
    // Raises talvor_runtime_error for an index out of range.
    const ObjectModelType *getModelType(std::size_t index) const;
    ObjectModelType *getModelType(std::size_t index);
    const Shared::Graphics::Vec3f &getColor() const { return color; }
    int getClass() const { return objectClass; }
    bool getWalkable() const { return walkable; }
    int getHeight() const { return height; }

private:
    static Shared::Graphics::Vec3f centreColourOf(const Shared::Graphics::Model *model);

    std::vector<ObjectModelType *> modelTypes;
    Shared::Graphics::Vec3f color;
    int objectClass = 0;
    bool walkable = false;
    int height = 0;
};

}}  // namespace Zorvan::Game
