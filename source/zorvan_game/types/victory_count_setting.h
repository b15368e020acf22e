#pragma once

namespace Zorvan { namespace Game {

// Whether units of a type keep their faction alive in the victory test. When
// not set, a type counts when it has a skill of class be_built.
enum VictoryCountSetting {
    vcsNotSet = 0,
    vcsCounts = 1,
    vcsDoesNotCount = 2
};

}}  // namespace Zorvan::Game
