#pragma once

#include <string>

#include "main/platform_services/player_achievements_interface.h"
#include "util/properties.h"

namespace Zorvan { namespace Game {

// The player's achievements and statistics without the platform: a key=value
// file ("player-stats.ini") holding each statistic as a decimal integer and
// each unlocked achievement as "1". Keys the game does not know stay as they
// are.
class SteamLocal : public PlayerAchievementsInterface {
public:
    // Reads the file when there is one. A file that exists but cannot be
    // read is logged and then never written: it may hold years of counts, and
    // replacing it with this one match's would lose them.
    explicit SteamLocal(const std::string &filePath);

    void unlock(const std::string &name) override;
    // Achievements stay once earned.
    void lock(const std::string &name) override;
    bool isUnlocked(const std::string &name) override;
    int getIntStat(const std::string &name) override;
    void setIntStat(const std::string &name, int value) override;
    // Writes the whole set through a temporary file that then replaces the
    // old one, so a failed write leaves the old file whole.
    void storeStats() override;

    bool isStorable() const { return storable; }

private:
    std::string filePath;
    Shared::Util::Properties stats;
    bool storable = true;
};

}}  // namespace Zorvan::Game
