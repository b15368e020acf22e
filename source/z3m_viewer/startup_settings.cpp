/*
 * Keeps the run's single settings object, made on first use, and puts together the window title.
 */
#include "startup_settings.h"

#include "facilities/game_util.h"

namespace Shared { namespace Z3mViewer {

StartupSettings &startupSettings() {
    static StartupSettings settings;
    return settings;
}

std::string viewerTitle() { return std::string("Z3M viewer ") + Zorvan::Game::gameVersionString; }

}}  // namespace Shared::Z3mViewer
