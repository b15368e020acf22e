#pragma once

#include <map>
#include <string>

#include "main/platform_services/player_achievements_interface.h"

namespace Zorvan { namespace Game {

// The player's achievements and statistics on the Steam platform, reached
// through the shim link (main/steam_shim.h), with the platform user's name
// and language. One per process, kept in the item cache under
// steamInstanceCacheKey when the game runs with "--steam".
//
// Every wait for the shim is bounded (about 2.5 s): a silent shim leaves the
// values that did not arrive empty or 0.
class Steam : public PlayerAchievementsInterface {
public:
    static const char *const steamInstanceCacheKey;  // "steamInstanceCache"

    // Asks for the user name, the language and the statistics, waits for the
    // statistics and then for every value.
    Steam();

    void unlock(const std::string &name) override;
    void lock(const std::string &name) override;
    // A name never seen is entered as locked.
    bool isUnlocked(const std::string &name) override;
    // Truncated toward zero; 0 for a name never seen.
    int getIntStat(const std::string &name) override;
    void setIntStat(const std::string &name, int value) override;
    // Waits for the shim's answer that the values are stored.
    void storeStats() override;

    double getDoubleStat(const std::string &name) const;
    // Sent as a 32-bit float.
    void setDoubleStat(const std::string &name, double value);
    // Asks for the statistics again and waits for every value.
    void requestRefreshStats();
    void resetStats(bool alsoAchievements);

    const std::string &userName() const { return state.userName; }
    // A language code ("en", "pt_BR").
    const std::string &lang() const { return state.language; }

    static void setDebugEnabled(bool enabled);
    // The language code of a platform language name; "en" for one not known.
    static std::string languageCode(const std::string &platformLanguage);

private:
    struct SteamState {
        std::map<std::string, bool> achievements;
        std::map<std::string, double> stats;
        std::string userName;
        std::string language;
    };

    // Handles the shim's waiting events until there is none, or until one of
    // targetType came (then true); -1 for no target.
    bool update(int targetType = -1);
    void waitForStats();
    void refreshEverything();

    SteamState state;
};

}}  // namespace Zorvan::Game
