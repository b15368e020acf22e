/*
 * Collects one checksum per world frame in memory and writes them out in one go. An empty path is
 * the off state that note and write test, so begin has to run first to set it.
 */
#include "game/world_checksum_log.h"

#include <cstdio>

#include "facilities/game_constants.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Room for an hour of play at forty frames a second before the list grows.
const std::size_t reservedFrames = GameConstants::updateFps * 60 * 60;

}  // namespace

// Clearing the frames first lets the same object serve another match, whose frame numbers may
// start lower than the last one noted.
void WorldChecksumLog::begin() {
    frames.clear();
    const std::string name = Config::getInstance().getString("WorldChecksumLogFile", "");
    path = name.empty() ? std::string() : getGameUserWritePath() + name;
    if (isOn()) {
        frames.reserve(reservedFrames);
    }
}

// Frame numbers stay strictly rising: calls for 5, 6, 6, 7 keep 5, 6 and 7, with the first
// checksum given for 6.
void WorldChecksumLog::note(int frame, uint32_t checksum) {
    if (!isOn() || (!frames.empty() && frame <= frames.back().first)) {
        return;
    }
    frames.emplace_back(frame, checksum);
}

bool WorldChecksumLog::write() const {
    if (!isOn()) {
        return false;
    }
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] cannot write the checksum log [%s]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, path.c_str());
        return false;
    }
    for (const std::pair<int, uint32_t> &entry : frames) {
        std::fprintf(file, "%d %u\n", entry.first, static_cast<unsigned>(entry.second));
    }
    // The error flag has to be read before fclose ends the stream. fclose stands first in the
    // result so that it runs even after a failed write, and its own failure counts because
    // buffered lines may reach the disk only then.
    const bool written = std::ferror(file) == 0;
    return std::fclose(file) == 0 && written;
}

}}  // namespace Zorvan::Game
