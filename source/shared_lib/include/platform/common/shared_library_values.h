#pragma once

#include <string>

namespace Shared { namespace PlatformCommon {

// The version of this shared library. The game, the model viewer and the map
// editor all show it beside their own version, so it lives here once.
extern const char *const sharedLibraryVersionString;  // "v0.4.1"

// The font the window system falls back to when nothing else names one:
// "fixed" until start-up replaces it with the setting "DefaultFont". Set on the
// main thread before any window or font exists; read unlocked afterwards.
const std::string &getDefaultWindowFont();
void setDefaultWindowFont(const std::string &font);

}}  // namespace Shared::PlatformCommon
