#pragma once

namespace Zorvan { namespace Game {

// The program loop's update and camera steps per second. A match sets them
// to 40 and 100 while it exists and gives the values it found back when it
// ends; the loop's timers are set from them at each change of state.
struct ProgramRates {
    static int updateFps;
    static int cameraFps;
};

}}  // namespace Zorvan::Game
