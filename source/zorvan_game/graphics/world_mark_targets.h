#pragma once

namespace Zorvan { namespace Game {

class Object;
class Unit;

// What the in-game input marks in the world besides the selection, for the
// renderer's selection effects: the resource object it selected, and the
// unit and resource object it highlights after an order. Each may be null.
struct WorldMarkTargets {
    const Object *selectedResourceObject = nullptr;
    const Unit *highlightedUnit = nullptr;
    const Object *highlightedResourceObject = nullptr;
};

}}  // namespace Zorvan::Game
