/*
 * Keeps a local copy of the player's achievements, statistics, name and language, and reads are
 * answered from that copy. Requests go out through the shim calls, and their answers come back
 * later as events that update stores. The constructor and requestRefreshStats send requests and
 * then poll for the answers, sleeping between polls until the time limit. Because events are
 * handled only inside update, the copy takes in answers only while a method here is running it.
 */
#include "main/platform_services/steam.h"

#include <cmath>
#include <climits>
#include <cstdio>

#include "game/player_stat_names.h"
#include "main/platform_services/steam_shim.h"
#include "platform/common/chrono.h"

using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::sleepMillis;

namespace Zorvan { namespace Game {

const char *const Steam::steamInstanceCacheKey = "steamInstanceCache";

namespace {

const int64_t waitLimitMillis = 2500;
// The limit is checked between sleeps, so a wait makes about 25 polls and can overrun the limit by
// roughly one step.
const unsigned int waitStepMillis = 100;
// The refresh asks for the platform's statistics and achievements by these
// numbers: the statistics the platform keeps, every achievement.
const int platformStatCount = statOnlineMinutesPlayed + 1;
// The loops start at 0, so the count is the last wanted number plus one; anything numbered after
// these two enumerators is not requested.
const int platformAchievementCount = achievementPlayOverThousandGamesOnline + 1;

// Shared by the whole process and static to set, so it can be turned on before the constructor
// runs and show its events too.
bool debugEnabled = false;

// The one statistic the platform keeps as a float; every other is an integer.
bool isFloatStat(const std::string &name) { return name == getStatName(statOnlineMinutesPlayed); }

void printEvent(const SteamShimEvent &event) {
    switch (event.type) {
    case SHIMEVENT_BYE:
        std::printf("\nGot Shim event SHIMEVENT_BYE isOk = %d\n", event.okay);
        break;
    case SHIMEVENT_STATSRECEIVED:
        std::printf("\nGot Shim event SHIMEVENT_STATSRECEIVED isOk = %d\n", event.okay);
        break;
    case SHIMEVENT_STATSSTORED:
        std::printf("\nGot Shim event SHIMEVENT_STATSSTORED isOk = %d\n", event.okay);
        break;
    case SHIMEVENT_SETACHIEVEMENT:
        std::printf("\nGot Shim event SHIMEVENT_SETACHIEVEMENT for name [%s] value [%d] isOk = %d\n",
                    event.name.c_str(), event.ivalue, event.okay);
        break;
    case SHIMEVENT_GETACHIEVEMENT:
        // The cast makes the argument match "%llu" whatever integer type the time has.
        std::printf("\nGot Shim event SHIMEVENT_GETACHIEVEMENT for name [%s] value [%d] time [%llu] isOk = %d\n",
                    event.name.c_str(), event.ivalue, static_cast<unsigned long long>(event.epochsecs), event.okay);
        break;
    case SHIMEVENT_RESETSTATS:
        std::printf("\nGot Shim event SHIMEVENT_RESETSTATS alsoAchievements [%d] isOk = %d\n", event.ivalue,
                    event.okay);
        break;
    case SHIMEVENT_SETSTATI:
        std::printf("\nGot Shim event SHIMEVENT_SETSTATI for stat [%s] value [%d] isOk = %d\n", event.name.c_str(),
                    event.ivalue, event.okay);
        break;
    case SHIMEVENT_GETSTATI:
        std::printf("\nGot Shim event SHIMEVENT_GETSTATI for stat [%s] value [%d] isOk = %d\n", event.name.c_str(),
                    event.ivalue, event.okay);
        break;
    case SHIMEVENT_SETSTATF:
        std::printf("\nGot Shim event SHIMEVENT_SETSTATF for stat [%s] value [%f] isOk = %d\n", event.name.c_str(),
                    event.fvalue, event.okay);
        break;
    case SHIMEVENT_GETSTATF:
        std::printf("\nGot Shim event SHIMEVENT_GETSTATF for stat [%s] value [%f] isOk = %d\n", event.name.c_str(),
                    event.fvalue, event.okay);
        break;
    case SHIMEVENT_GETPERSONANAME:
        std::printf("\nGot Shim event SHIMEVENT_GETPERSONANAME isOk = %d name [%s]\n", event.okay,
                    event.name.c_str());
        break;
    case SHIMEVENT_GETCURRENTGAMELANGUAGE:
        std::printf("\nGot Shim event SHIMEVENT_GETCURRENTGAMELANGUAGE isOk = %d language [%s]\n", event.okay,
                    event.name.c_str());
        break;
    default:
        std::printf("\nGot Shim event [%d] isOk = %d\n", event.type, event.okay);
        break;
    }
}

}  // namespace

Steam::Steam() {
    if (debugEnabled) {
        std::printf("\nCreating private steam state container\n");
    }
    steamShimGetPersonaName();
    steamShimGetCurrentGameLanguage();
    steamShimRequestStats();
    // Name and language answers that arrive during this wait are stored as well, and
    // refreshEverything keeps them, since it clears only the achievements and statistics.
    waitForStats();
    refreshEverything();
}

void Steam::setDebugEnabled(bool enabled) { debugEnabled = enabled; }

std::string Steam::languageCode(const std::string &platformLanguage) {
    static const std::map<std::string, std::string> codes = {
        {"brazilian", "pt_BR"}, {"bulgarian", "bg"},  {"czech", "cz"},      {"danish", "da"},
        {"dutch", "nl"},        {"english", "en"},    {"finnish", "fi"},    {"french", "fr"},
        {"german", "de"},       {"greek", "el"},      {"hungarian", "hu"},  {"italian", "it"},
        {"japanese", "ja"},     {"koreana", "ko"},    {"korean", "ko"},     {"norwegian", "no"},
        {"polish", "pl"},       {"portuguese", "pt"}, {"romanian", "ro"},   {"russian", "ru"},
        {"schinese", "zh_CN"},  {"spanish", "es"},    {"swedish", "sv"},    {"tchinese", "zh_TW"},
        {"thai", "th"},         {"turkish", "tr"},    {"ukrainian", "uk"}};
    const auto found = codes.find(platformLanguage);
    // A name outside the table gives "en", so after any language event the stored language is not
    // empty and refreshEverything stops waiting for it.
    return found != codes.end() ? found->second : "en";
}

// Each event is stored before it is compared with the target, so the awaited event is not lost. On
// a match the later events stay queued for the next call. False means only that the target did not
// come, not that something failed.
bool Steam::update(int targetType) {
    while (const SteamShimEvent *event = steamShimPump()) {
        if (debugEnabled) {
            printEvent(*event);
        }
        switch (event->type) {
        case SHIMEVENT_GETACHIEVEMENT:
            // A failed answer leaves no entry, so a missing name stays distinguishable from a
            // value of 0 or false when the entries are counted.
            if (event->okay) {
                state.achievements[event->name] = event->ivalue != 0;
            }
            break;
        case SHIMEVENT_GETSTATI:
            if (event->okay) {
                state.stats[event->name] = event->ivalue;
            }
            break;
        case SHIMEVENT_GETSTATF:
            if (event->okay) {
                // Integer and float statistics share one map of doubles, which holds every 32-bit
                // integer exactly.
                state.stats[event->name] = event->fvalue;
            }
            break;
        case SHIMEVENT_GETPERSONANAME:
            state.userName = event->name;
            break;
        case SHIMEVENT_GETCURRENTGAMELANGUAGE:
            state.language = languageCode(event->name);
            break;
        default:
            break;
        }
        if (targetType >= 0 && event->type == targetType) {
            return true;
        }
    }
    return false;
}

void Steam::waitForStats() {
    Chrono timer(true);
    // Polls before looking at the clock, so an answer already waiting costs no sleep. Callers are
    // not told whether the answer came or the time ran out, and go on either way.
    while (!update(SHIMEVENT_STATSRECEIVED) && timer.getMillis() < waitLimitMillis) {
        sleepMillis(waitStepMillis);
    }
}

void Steam::refreshEverything() {
    // The map sizes serve as arrival counters below, so old entries must go first; otherwise the
    // wait would end at once with stale values.
    state.achievements.clear();
    state.stats.clear();
    for (int statistic = 0; statistic < platformStatCount; ++statistic) {
        const std::string &name = getStatName(statistic);
        // The request must match the type under which the platform keeps the statistic.
        if (isFloatStat(name)) {
            steamShimGetStatF(name);
        } else {
            steamShimGetStatI(name);
        }
    }
    for (int achievement = 0; achievement < platformAchievementCount; ++achievement) {
        steamShimGetAchievement(getAchievementName(achievement));
    }
    Chrono timer(true);
    while (true) {
        // Complete once name, language and all requested entries are there. A request answered
        // with a failure adds no entry, so the loop then runs to the time limit.
        if (!state.userName.empty() && !state.language.empty() &&
            state.stats.size() >= static_cast<std::size_t>(platformStatCount) &&
            state.achievements.size() >= static_cast<std::size_t>(platformAchievementCount)) {
            break;
        }
        if (timer.getMillis() >= waitLimitMillis) {
            break;
        }
        sleepMillis(waitStepMillis);
        update();
    }
}

void Steam::unlock(const std::string &name) {
    // The copy changes at once, so isUnlocked gives the new answer without waiting for the shim.
    state.achievements[name] = true;
    steamShimSetAchievement(name, true);
}

void Steam::lock(const std::string &name) {
    state.achievements[name] = false;
    steamShimSetAchievement(name, false);
}

bool Steam::isUnlocked(const std::string &name) { return state.achievements[name]; }

int Steam::getIntStat(const std::string &name) {
    const double value = getDoubleStat(name);
    // Converting a double outside the int range is undefined, so such values are clamped: 3e9
    // gives INT_MAX and -3e9 gives INT_MIN. The test is written as a negation so that NaN, which
    // fails both comparisons, also lands here and gives 0.
    if (!(value > INT_MIN - 1.0 && value < INT_MAX + 1.0)) {
        return value > 0 ? INT_MAX : (value < 0 ? INT_MIN : 0);
    }
    return static_cast<int>(value);
}

void Steam::setIntStat(const std::string &name, int value) {
    steamShimSetStatI(name, value);
    // Handles the events already waiting but does not wait for the answer to this request.
    update();
}

void Steam::storeStats() {
    steamShimStoreStats();
    Chrono timer(true);
    while (timer.getMillis() < waitLimitMillis) {
        // Sleeps before the first look, so each call takes at least one step; after the limit it
        // returns without reporting that no answer came.
        sleepMillis(waitStepMillis);
        if (update(SHIMEVENT_STATSSTORED)) {
            break;
        }
    }
}

double Steam::getDoubleStat(const std::string &name) const {
    // Uses find so that reading an unknown name adds no entry, which also lets the method be
    // const.
    const auto found = state.stats.find(name);
    return found != state.stats.end() ? found->second : 0.0;
}

void Steam::setDoubleStat(const std::string &name, double value) {
    // A float holds about seven significant digits, so large counts are rounded: 16777217 is sent
    // as 16777216.
    steamShimSetStatF(name, static_cast<float>(value));
    update();
}

// Can block for two full limits, about 5 seconds, as the statistics event and the single values
// are waited for separately.
void Steam::requestRefreshStats() {
    steamShimRequestStats();
    waitForStats();
    refreshEverything();
}

void Steam::resetStats(bool alsoAchievements) {
    // Returns without waiting for the reset to be answered; requestRefreshStats fetches the values
    // anew.
    steamShimResetStats(alsoAchievements);
    update();
}

}}  // namespace Zorvan::Game
