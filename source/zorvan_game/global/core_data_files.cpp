/*
 * Reads a file name from the settings and resolves it to a path only after it passes the
 * single-name check.
 */
#include "global/core_data_files.h"

#include "facilities/game_paths.h"
#include "global/config.h"
#include "util/path_component.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

std::string coreFileFromSetting(const char *key, const std::string &folder, const std::string &dataRoot) {
    const std::string value = Config::getInstance().getString(key, "");
    if (value.empty()) {
        return value;
    }
    if (!Shared::Util::isSafePathComponent(value)) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] setting %s is not a single file name, ignored\n", __FILE__,
                                 __FUNCTION__, __LINE__, key);
        return std::string();
    }
    // Both parts are joined as they stand, so folder must end in its own separator: "menu/" and
    // "a.ogg" give "menu/a.ogg".
    return getGameCustomCoreDataPath(dataRoot, folder + value);
}

}}  // namespace Zorvan::Game
