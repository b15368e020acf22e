#pragma once

namespace Zorvan { namespace Game {

class Config;

// "--show-ini-settings[=name,...]": every game setting and key binding with
// its current value (only the named ones with a filter), in aligned columns.
// Secrets (passwords and the like) are never shown. Prints nothing without
// the option.
void printSettingsReport(int argc, char **argv, const Config &gameSettings, const Config &keyBindings);

}}  // namespace Zorvan::Game
