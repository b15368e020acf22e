#pragma once

namespace Zorvan { namespace Game {

// The controller of a player slot. The values are the positions of the lobby's
// controller list and travel in game-settings files, saved games and the
// launch message, so they must never change.
enum ControlType : int {
    ctClosed = 0,
    ctCpuEasy = 1,
    ctCpu = 2,
    ctCpuUltra = 3,
    ctCpuMega = 4,
    ctNetwork = 5,
    ctNetworkUnassigned = 6,
    ctHuman = 7,
    ctNetworkCpuEasy = 8,
    ctNetworkCpu = 9,
    ctNetworkCpuUltra = 10,
    ctNetworkCpuMega = 11
};

const int controlTypeCount = 12;

inline bool isValidControlType(int value) { return value >= ctClosed && value < controlTypeCount; }

}}  // namespace Zorvan::Game
