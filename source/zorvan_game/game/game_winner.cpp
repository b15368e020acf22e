// Who has won: the once-a-second checks of a running match (a scenario's
// own rule, a host without a player or a watching player, an ordinary
// player), the settlement when a match is left, and the boxes that tell the
// player the outcome.

#include <cstdio>

#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "network/network_manager.h"
#include "type_instances/faction.h"
#include "types/faction_personality_type.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

namespace {

bool isObserver(const Faction *faction) {
    return faction != nullptr && faction->getPersonalityType() == fptObserver;
}

// Looks both keys up in the current language and puts one space between the two texts.
std::string joinedLangTexts(const char *first, const char *second) {
    Lang &lang = Lang::getInstance();
    return lang.getString(first) + " " + lang.getString(second);
}

}  // namespace

bool Game::factionLostGame(const Faction *faction) const { return !World::hasUnitCountingForVictory(faction); }

bool Game::factionLostGame(int factionIndex) const { return factionLostGame(world->getFaction(factionIndex)); }

// Maps each team number to how many of its factions still stand, leaving out the local faction.
// With the local player on team 1, a standing ally on team 1 and two standing enemies on team 2,
// the result is {1:1, 2:2}. A team with nothing left has no entry, so size() is the number of
// teams still standing apart from the local faction.
std::map<int, int> Game::getTeamsAlive() const {
    std::map<int, int> teams;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (i != world->getThisFactionIndex() && faction != nullptr && !factionLostGame(faction)) {
            ++teams[faction->getTeam()];
        }
    }
    return teams;
}

// Gives nullptr when the index lies outside the faction list, which is how the callers recognise a
// match watched without a faction.
Faction *Game::localFaction() const {
    const int index = world->getThisFactionIndex();
    return index >= 0 && index < world->getFactionCount() ? world->getFaction(index) : nullptr;
}

void Game::runWinnerChecks() {
    // A decided match is still checked while two or more other teams stand, so that later results
    // reach the statistics. The checks below therefore run again after the end, and markGameOver
    // keeps their one-time steps from repeating.
    if (world == nullptr || (gameOver && getTeamsAlive().size() <= 1)) {
        return;
    }
    if (!gameSettings.getDefaultVictoryConditions()) {
        checkScriptedWinner();
    } else if (world->getFactionCount() > 0) {
        // A player without a faction can only watch.
        const Faction *local = localFaction();
        // The null test is needed beside isObserver, which answers false for a missing faction.
        if (headlessServerMode || local == nullptr || isObserver(local)) {
            checkWinnerHeadlessOrObserver();
        } else {
            checkWinnerForPlayer();
        }
    }
}

// Returns true only for the call that ends the match. Callers set victories before it, which may
// be repeated, and put the script event and the question box after it, which must happen once.
bool Game::markGameOver() {
    const bool wasOver = gameOver;
    gameOver = true;
    return !wasOver;
}

void Game::enterWatchingView() {
    if (gameSettings.isNetworkMatch()) {
        return;
    }
    photoModeEnabled = true;
    // There may be no renderer, so only its part of the switch is skipped then.
    if (Renderer *renderer = Renderer::getInitialised()) {
        renderer->setPhotoMode(true);
    }
    gameCamera.setMaxHeight(500.0f);
}

void Game::raiseGameOver(bool won) {
    if (ScriptManager *scriptManager = world->getScriptManager()) {
        scriptManager->onGameOver(won);
    }
}

// The script alone decides here: standing units are not looked at, and several factions can win at
// once through their winner modifiers.
void Game::checkScriptedWinner() {
    ScriptManager *scriptManager = world->getScriptManager();
    if (scriptManager == nullptr || !scriptManager->getGameOver()) {
        return;
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        if (scriptManager->getPlayerModifiers(i).winner) {
            world->getStats()->setVictory(i, true);
        }
    }
    if (!markGameOver()) {
        return;
    }
    enterWatchingView();
    const Faction *local = localFaction();
    if (headlessServerMode || isObserver(local)) {
        showWinMessage();
        return;
    }
    const bool won = local != nullptr && scriptManager->getPlayerModifiers(local->getIndex()).winner;
    // The script hears of the end before the box is asked for, so messages it queues in answer are
    // already there when showEndOfBattleQuestion looks at the queue.
    scriptManager->onGameOver(won);
    if (won) {
        showWinMessage();
    } else {
        showLoseMessage();
    }
}

// Ends the match once at most one team stands besides the local faction, which takes no part in
// the result. With no team left the match ends too, but nobody is marked as a winner.
void Game::checkWinnerHeadlessOrObserver() {
    const std::map<int, int> teams = getTeamsAlive();
    if (teams.size() > 1) {
        return;
    }
    if (headlessServerMode) {
        std::printf("Game finished...\n");
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        // Victory goes by team, not by survival: if factions 1 and 2 share team 3 and only faction
        // 2 still stands, both are marked as winners.
        if (i == world->getThisFactionIndex() || teams.count(faction->getTeam()) == 0) {
            continue;
        }
        world->getStats()->setVictory(i, true);
        if (headlessServerMode) {
            std::printf("Player: %s is on the winning team #: %d\n", gameSettings.getNetworkPlayerName(i).c_str(),
                        faction->getTeam());
        }
    }
    if (!markGameOver()) {
        return;
    }
    enterWatchingView();
    raiseGameOver(true);
    if (world->getFactionCount() == 1 && isObserver(world->getFaction(0))) {
        gameCamera.zoom(-300.0f);
    } else {
        showWinMessage();
    }
}

// Looks for one standing faction on the chosen side: true for the player's allies, false for its
// enemies. The player's own faction and observers do not count for either side.
bool Game::hasLivingFactionWhere(bool allies, const Faction *local) const {
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (faction != local && !isObserver(faction) && faction->isAlly(local) == allies &&
            !factionLostGame(faction)) {
            return true;
        }
    }
    return false;
}

// Unlike hasLivingFactionWhere, this does not leave out the local faction, so isAlly decides about
// it as well. Allies win together, even those that have already fallen.
void Game::markVictorious(bool allies, const Faction *local) {
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (isObserver(faction) || faction->isAlly(local) != allies) {
            continue;
        }
        // The losers' side wins only with what it still has standing.
        if (allies || !factionLostGame(faction)) {
            world->getStats()->setVictory(i, true);
        }
    }
}

// Defeat is tested before victory, so a player who falls in the same second as the last enemy has
// lost. A player who still stands wins when no enemy does, whatever has become of the allies.
void Game::checkWinnerForPlayer() {
    const Faction *local = localFaction();
    if (local == nullptr) {
        return;
    }
    bool lost = factionLostGame(local);
    // With shared team units a player who has nothing left stays in the match as long as another
    // ally stands.
    if (lost && isFlagType1Set(flagTeamUnitSharing) && hasLivingFactionWhere(true, local)) {
        lost = false;
    }
    if (lost) {
        markVictorious(false, local);
        if (!markGameOver()) {
            return;
        }
        if (!gameSettings.isNetworkMatch() || gameSettings.getEnableObserverModeAtEndGame()) {
            enterWatchingView();
            chatManager.setTeamModeDisabled(true);
        }
        raiseGameOver(false);
        showLoseMessage();
        return;
    }
    if (hasLivingFactionWhere(false, local)) {
        return;
    }
    markVictorious(true, local);
    if (!markGameOver()) {
        return;
    }
    enterWatchingView();
    raiseGameOver(true);
    showWinMessage();
}

// Settles the statistics when the match is left, and shows no box. With two or more teams standing
// the match stays undecided and only the leaving and the defeats so far are noted; otherwise the
// remaining team wins and the match counts as over.
void Game::decideWinnersOnExit() {
    // Without its host the match was never decided.
    if (endedByLostHost) {
        return;
    }
    const int localIndex = world->getThisFactionIndex();
    const bool leaveOutLocal = headlessServerMode || isObserver(localFaction());
    std::map<int, int> teams;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        // The local player counts here, unlike in getTeamsAlive. A player on team 1 who leaves
        // while one enemy on team 2 stands gives {1:1, 2:1}, an undecided match, where
        // getTeamsAlive would give only {2:1}.
        if ((leaveOutLocal && i == localIndex) || faction == nullptr || factionLostGame(faction)) {
            continue;
        }
        ++teams[faction->getTeam()];
    }
    if (teams.size() > 1) {
        // The player leaves a match still undecided: the end screen tells
        // when. The host of a network match plays on with its computer in
        // a client's place; a match its host or its only player left ends.
        const Faction *local = localFaction();
        // Only a player who still stands in an undecided match is noted as leaving; one who has
        // already fallen gets a defeat from recordDefeats instead.
        if (!gameOver && !leaveOutLocal && local != nullptr && !factionLostGame(local)) {
            NetworkManager &network = NetworkManager::getInstance();
            if (gameSettings.isNetworkMatch() && network.isNetworkGame() && network.getRole() == nrClient) {
                world->getStats()->setPlayerLeftBeforeEnd(localIndex, world->getFrameCount());
            } else {
                world->getStats()->setPlayerLeftWithoutTakeover(localIndex, world->getFrameCount());
            }
        }
        recordDefeats(leaveOutLocal);
        return;
    }
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (!(leaveOutLocal && i == localIndex) && faction != nullptr && teams.count(faction->getTeam()) > 0) {
            world->getStats()->setVictory(i, true);
        }
    }
    // Must come after the victories and before recordDefeats, which reads gameOver to decide
    // whether factions that still stand have lost as well.
    const bool endedNow = markGameOver();
    recordDefeats(leaveOutLocal);
    enterWatchingView();
    // If a winner check ended the match earlier, the script has already had its event and must not
    // get a second one.
    if (endedNow) {
        raiseGameOver(true);
    }
    if (world->getFactionCount() == 1 && isObserver(world->getFaction(0))) {
        gameCamera.zoom(-300.0f);
    }
}

// Fills in defeats for factions without a result, so victories have to be set before the call.
// While the match is undecided only fallen factions are marked; once gameOver is set, every
// remaining undecided one is. Observers get no defeat.
void Game::recordDefeats(bool leaveOutLocal) {
    Stats &stats = *world->getStats();
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if ((leaveOutLocal && i == world->getThisFactionIndex()) || faction == nullptr || isObserver(faction) ||
            stats.isDecided(i)) {
            continue;
        }
        if (gameOver || factionLostGame(faction)) {
            stats.setVictory(i, false);
        }
    }
}

// A host without a player and a player who only watches (also one without a
// faction at all) are told that the match is over, not that they won.
void Game::showWinMessage() {
    const bool watching = headlessServerMode || localFaction() == nullptr || isObserver(localFaction());
    showEndOfBattleQuestion(joinedLangTexts(watching ? "GameOver" : "YouWin", "ExitBattleQuestion"));
}

void Game::showLoseMessage() {
    NetworkManager &network = NetworkManager::getInstance();
    // The host of a network game is asked with a text of its own.
    const bool host = network.isNetworkGame() && network.getRole() == nrServer;
    showEndOfBattleQuestion(joinedLangTexts("YouLose", host ? "ExitBattleServerQuestion" : "ExitBattleQuestion"));
}

// A scenario ends in the same call that queues its last words: the player
// reads them first, and the question comes when the last one is closed.
void Game::showEndOfBattleQuestion(const std::string &text) {
    const std::string header = Lang::getInstance().getString("BattleOver");
    const ScriptManager *scripts = world->getScriptManager();
    if (scripts != nullptr && !scripts->getMessageQueue().empty() && scripts->getMessageBox().getEnabled()) {
        heldEndOfBattleQuestion = std::make_pair(text, header);
        // The main box stays closed while the question is held; Game::update calls
        // releaseHeldEndOfBattleQuestion, which opens it later.
        mainMessageBox.setEnabled(false);
        return;
    }
    showMessageBox(text, header, false);
}

// Repeats the test that held the question back and shows it in the first update in which no script
// message is open. Without a world there is nothing to wait for, and it is shown at once.
void Game::releaseHeldEndOfBattleQuestion() {
    if (!isEndOfBattleQuestionHeld()) {
        return;
    }
    const ScriptManager *scripts = world != nullptr ? world->getScriptManager() : nullptr;
    if (scripts != nullptr && !scripts->getMessageQueue().empty() && scripts->getMessageBox().getEnabled()) {
        return;
    }
    // Copied out first, because the held pair is emptied before the box is shown.
    const std::pair<std::string, std::string> question = heldEndOfBattleQuestion;
    heldEndOfBattleQuestion = std::pair<std::string, std::string>();
    showMessageBox(question.first, question.second, false);
}

}}  // namespace Zorvan::Game
