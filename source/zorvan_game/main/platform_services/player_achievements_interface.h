#pragma once

#include <string>

namespace Zorvan { namespace Game {

// Where a player's lasting achievements (named on/off flags) and statistics
// (named counts) are kept: the Steam platform through its shim, or a local
// file.
class PlayerAchievementsInterface {
public:
    virtual ~PlayerAchievementsInterface() = default;

    virtual void unlock(const std::string &name) = 0;
    virtual void lock(const std::string &name) = 0;
    virtual bool isUnlocked(const std::string &name) = 0;
    virtual int getIntStat(const std::string &name) = 0;
    virtual void setIntStat(const std::string &name, int value) = 0;
    // Makes the values set so far permanent.
    virtual void storeStats() = 0;
};

}}  // namespace Zorvan::Game
