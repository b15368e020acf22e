#pragma once

namespace Zorvan { namespace Game {

// The unit lists a faction file gives the computer player, by role, with the
// element that fills each: "worker-units", "warrior-units",
// "resource-producer-units", "building-units".
enum AIBehaviorUnitCategory {
    aibcWorkerUnits = 0,
    aibcWarriorUnits = 1,
    aibcResourceProducerUnits = 2,
    aibcBuildingUnits = 3,
    aibcCount = 4
};

}}  // namespace Zorvan::Game
