#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "facilities/graphic_button.h"
#include "facilities/graphic_message_box.h"
#include "game/stats.h"
#include "main/program/program_state.h"
#include "graphics/texture2d.h"
#include "sound/str_sound.h"

namespace Zorvan { namespace Game {

class GameSettings;

// The screen after a finished match: the match's statistics as a table with
// one column per player, the victory or defeat music of the player's faction,
// and the way back to the main menu. It owns the finished match (which may be
// null) and deletes it when it goes. On a headless host it draws nothing and
// ends the program or restarts the host's lobby at its first update.
class BattleEnd : public ProgramState {
public:
    BattleEnd(Program *program, const Stats &stats, ProgramState *finishedGame);
    ~BattleEnd() override;

    void render() override;
    void update() override;
    void keyDown(SDL_KeyboardEvent key) override;
    void mouseDownLeft(int x, int y) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    void reloadUI() override;

    // The music of the three layers: the faction definition's attribute, a
    // file of the fixed pattern in the scenario, faction or tech-tree folder,
    // the core data's default; may be empty.
    std::string findEndMusic(bool won) const;
    // The video and its fallback, chosen the same way.
    std::pair<std::string, std::string> findEndVideo(bool won) const;

    const Stats &getMatchStats() const { return matchStats; }
    const GameSettings *getMatchSettings() const { return matchSettings.get(); }
    // The file the end music plays, empty when none plays.
    const std::string &getEndMusicFile() const { return endMusicFile; }
    bool isExitConfirmShown() const { return exitConfirmBox.getEnabled(); }
    const GraphicButton &getExitButton() const { return exitButton; }
    // The picture of the whole table, taken once after 300 full frames and
    // drawn from then on; null before (or when it could not be taken).
    const Shared::Graphics::Texture2D *getCapturedScreen() const { return capturedScreen.get(); }
    // A headless host started to play one match ends the program after it
    // instead of opening its lobby again.
    static void setQuitAfterGame(bool value) { quitAfterGame = value; }
    // The score shown for an entry.
    static int64_t scoreOf(const Stats &stats, int factionIndex);
    // The language key of an entry's result: none of victory or defeat for a
    // match whose host was lost, nor for a faction the match was left
    // undecided for.
    static const char *resultKey(const Stats &stats, int factionIndex);
    // The table's heading: the match's description and the local player's
    // outcome.
    std::string getHeading() const;

private:
    // What a faction's definition names for the end (an attribute of its
    // root), the matching file in the content folders, and the default.
    struct EndMediaChoice {
        std::string attributeWon;
        std::string attributeLost;
        std::string patternWon;
        std::string patternLost;
    };
    std::pair<std::string, std::string> findFromFaction(const EndMediaChoice &choice, bool won) const;
    // The local player's entry allows a choice (not an observer, not a host).
    bool playerHasEndMedia() const;
    void startBackgroundVideo();
    void startEndMusic();
    void setUpTexts();
    void leaveToMainMenu();
    void releaseInternetGames() const;
    void drawTable() const;
    void drawFromCapture();
    void captureScreen();

    static bool quitAfterGame;

    Stats matchStats;
    std::unique_ptr<ProgramState> finishedGame;
    std::unique_ptr<GameSettings> matchSettings;
    GraphicButton exitButton{"", ""};
    GraphicMessageBox exitConfirmBox{"", ""};
    Shared::Sound::StrSound endMusic;
    std::string endMusicFile;
    std::unique_ptr<Shared::Graphics::Texture2D> capturedScreen;
    int pointerAnimation = 0;
    uint64_t frameCount = 0;
};

}}  // namespace Zorvan::Game
