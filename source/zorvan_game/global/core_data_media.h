#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The video and music files of the intro, the main menu and the battle-end
// screen. Each comes from its setting, or, when that is empty, from the first
// readable file of its pattern in the core media folders (the mod's or user's
// core folder first, then the data root). A setting names a single file of its
// folder; a value that could reach outside it is refused and the folder is
// searched instead. Filled once at start-up, read on the main thread.
class CoreDataMedia {
public:
    // Fills the names in the order intro, main menu, battle end.
    void load(const std::string &dataRoot);

    const std::string &getIntroVideoFilename() const { return introVideoFilename; }
    const std::string &getIntroVideoFilenameFallback() const { return introVideoFilenameFallback; }
    const std::string &getMainMenuVideoFilename() const { return mainMenuVideoFilename; }
    const std::string &getMainMenuVideoFilenameFallback() const { return mainMenuVideoFilenameFallback; }
    const std::string &getBattleEndWinVideoFilename() const { return battleEndWinVideoFilename; }
    const std::string &getBattleEndWinVideoFilenameFallback() const { return battleEndWinVideoFilenameFallback; }
    const std::string &getBattleEndWinMusicFilename() const { return battleEndWinMusicFilename; }
    const std::string &getBattleEndLoseVideoFilename() const { return battleEndLoseVideoFilename; }
    const std::string &getBattleEndLoseVideoFilenameFallback() const { return battleEndLoseVideoFilenameFallback; }
    const std::string &getBattleEndLoseMusicFilename() const { return battleEndLoseMusicFilename; }

private:
    struct Lookup;

    void loadIntroMedia(const std::string &dataRoot);
    void loadMainMenuMedia(const std::string &dataRoot);
    void loadBattleEndMedia(const std::string &dataRoot);
    void lookUp(const Lookup &lookup, const std::string &dataRoot);

    std::string introVideoFilename;
    std::string introVideoFilenameFallback;
    std::string mainMenuVideoFilename;
    std::string mainMenuVideoFilenameFallback;
    std::string battleEndWinVideoFilename;
    std::string battleEndWinVideoFilenameFallback;
    std::string battleEndWinMusicFilename;
    std::string battleEndLoseVideoFilename;
    std::string battleEndLoseVideoFilenameFallback;
    std::string battleEndLoseMusicFilename;
};

}}  // namespace Zorvan::Game
