#pragma once

#include <string>

namespace Zorvan { namespace Game {

class Config;
class PlayerAchievementsInterface;
class Stats;
class Steam;

// The player's lasting statistics and achievements, brought up to date once
// when a match ends, from the match's final statistics. A match counts toward
// the game counts and their achievements only when it lasted 10 minutes or
// more; with the Steam link, a network game also adds its online statistics
// whatever its length.

// The local statistics file: the writable logs folder, else "UserData_Root",
// followed by "player-stats.ini".
std::string playerStatsFilePath(const Config &config);

// With the Steam object of the item cache when there is one, else with the
// local file of the settings. Any failure is logged; the match ends anyway.
void storeEndGameStats(const Stats &stats, bool networkGame);
// The same with the store given: steam when not null, else the local file.
void storeEndGameStats(const Stats &stats, bool networkGame, Steam *steam, const std::string &localStatsPath);

// Counts the match and unlocks what it earned, then stores.
void updateAchievements(const Stats &stats, bool networkGame, PlayerAchievementsInterface &store);

// Whole minutes and the fraction of the seconds (not of the frames) played.
double playTimeMinutes(int frames, int framesPerSecond);

}}  // namespace Zorvan::Game
