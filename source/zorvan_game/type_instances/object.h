#pragma once

#include <memory>

#include "type_instances/resource.h"

namespace Zorvan { namespace Game {

// A tileset object or resource standing on a surface cell, as far as the map
// grid asks it: whether units may walk through it and the resource it carries
// (none for a plain object). The map objects' issue replaces this with the
// object that has its type, model, particles and saved-game node.
class Object {
public:
    explicit Object(bool walkable = false) : walkable(walkable) {}
    Object(const Object &) = delete;
    Object &operator=(const Object &) = delete;

    bool getWalkable() const { return walkable; }
    // The carried resource, owned by the object; null for a plain object.
    Resource *getResource() const { return resource.get(); }
    void setResource(std::unique_ptr<Resource> value) { resource = std::move(value); }

private:
    bool walkable;
    std::unique_ptr<Resource> resource;
};

}}  // namespace Zorvan::Game
