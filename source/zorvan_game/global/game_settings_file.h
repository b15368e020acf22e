#pragma once

#include <string>

#include "global/game_settings.h"

namespace Zorvan { namespace Game {

// Game-settings files (".qvg"): one GameSettings as key=value lines, so that a
// lobby can be set up again: the host lobby's last settings, the last settings
// of an administered headless server, the shipped default set-ups, the named
// set-ups of the user folder and the start of an automatic test.
//
// The slot lines are written under each slot's start location and read back
// into the slot of that number, so a loaded record has every slot at the slot
// number equal to its start location.
class GameSettingsFile {
public:
    // The text of the file for gameSettings; advancedIndex is the caller's own
    // value, stored but never read back.
    static std::string toText(const GameSettings &gameSettings, int advancedIndex);

    // Writes the file fileName below the user data root (setting
    // "UserData_Root"), creating its folders. The old file is replaced only by a
    // complete new one; a failure raises talvor_runtime_error.
    static void saveGameSettingsToFile(const std::string &fileName, const GameSettings &gameSettings,
                                       int advancedIndex);

    // Reads fileName below the user data root, else as given (relative to the
    // working folder, where the default set-ups under "data/" are found). False,
    // with gameSettings untouched, when no readable file exists. A missing
    // required key, a value that does not parse, an index or count outside its
    // range, or a content name that could name a path raises
    // talvor_runtime_error and leaves gameSettings untouched. Fields the file
    // does not carry keep their values.
    static bool loadGameSettingsFromFile(const std::string &fileName, GameSettings &gameSettings);
};

}}  // namespace Zorvan::Game
