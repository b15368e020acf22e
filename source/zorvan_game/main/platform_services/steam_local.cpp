/*
 * Keeps achievements and statistics together in one in-memory property set. The constructor fills
 * it from the file, the getters and setters then touch memory only, and changes reach the disk
 * when storeStats is called. A failed load clears the storable flag, which makes every later
 * storeStats refuse.
 */
#include "main/platform_services/steam_local.h"

#include <exception>

#include "platform/common/file_utils.h"
#include "util/system_flags.h"

using Shared::PlatformCommon::fileExists;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

void logStatsFileError(const char *what, const std::string &path, const std::string &reason) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s [%s]: %s\n", __FILE__, __FUNCTION__,
                             __LINE__, what, path.c_str(), reason.c_str());
}

}  // namespace

SteamLocal::SteamLocal(const std::string &filePath) : filePath(filePath) {
    // A missing file is no error: the set starts empty and storable stays true, so storeStats may
    // still write.
    if (!fileExists(filePath)) {
        return;
    }
    try {
        stats.load(filePath, true);
    } catch (const std::exception &error) {
        // A load that throws part-way may leave some entries behind; clearing them lets lookups
        // fall back to their defaults.
        stats.clear();
        storable = false;
        logStatsFileError("The player statistics file cannot be read and is left as it is", filePath, error.what());
    }
}

void SteamLocal::unlock(const std::string &name) { stats.setBool(name, true); }

void SteamLocal::lock(const std::string &name) { (void)name; }

bool SteamLocal::isUnlocked(const std::string &name) { return stats.getBool(name, "false"); }

int SteamLocal::getIntStat(const std::string &name) { return stats.getInt(name, "0"); }

void SteamLocal::setIntStat(const std::string &name, int value) { stats.setInt(name, value); }

void SteamLocal::storeStats() {
    if (!storable) {
        logStatsFileError("Player statistics not stored, to keep the unreadable file", filePath, "");
        return;
    }
    if (!stats.save(filePath)) {
        logStatsFileError("The player statistics could not be written to", filePath, "");
    }
}

}}  // namespace Zorvan::Game
