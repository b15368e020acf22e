#pragma once

namespace Zorvan { namespace Game {

// The broad roles the computer player sorts unit types into, judged from the
// skills a type has.
enum UnitClass {
    ucWarrior = 0,
    ucWorker = 1,
    ucBuilding = 2
};

}}  // namespace Zorvan::Game
