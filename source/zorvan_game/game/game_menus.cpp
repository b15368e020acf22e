// The in-game menu, its two lists (joining another team, disconnecting a
// player) and the match's message boxes: how they are built, what a left
// click on them does and how the match draws them over its interface.

#include <chrono>
#include <set>
#include <thread>

#include "facilities/game_constants.h"
#include "game/game.h"
#include "game/in_game_menu_entries.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "network/client_interface.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/window.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "types/faction_personality_type.h"
#include "util/system_flags.h"
#include "world/world.h"

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const int teamCount = 8;
// This value and cancelItem share the index maps with real team and faction numbers. They are
// negative to stay apart from those, and must differ from each other.
const int newTeamItem = -100;
const int cancelItem = -1;
// The size every menu starts from; PopupMenu::init grows it to its items.
const int menuStartSize = 100;

std::string padded(const std::string &text) { return "  " + text + "  "; }

// The language's text of key between two blanks on each side when the
// language has it, else the English form; filled only when it fits.
std::string paddedLanguageText(Lang &lang, const std::string &key, const std::string &english,
                               const CheckedTextFormat::Arguments &arguments) {
    // A translated text gets its blanks here, while the English forms passed in already carry
    // theirs. Both go to the formatter, the English one as the form to fall back on.
    const std::string text = lang.hasString(key) ? padded(lang.getString(key)) : english;
    return CheckedTextFormat::format(text, english, arguments);
}

bool isObserver(const Faction *faction) { return faction->getPersonalityType() == fptObserver; }

// Both flags are cleared together because the two kinds of widget are judged differently: a menu
// counts as shown only with both set, a box by enabled alone.
void hide(GraphicComponent &widget) {
    widget.setEnabled(false);
    widget.setVisible(false);
}

void show(GraphicComponent &widget) {
    widget.setEnabled(true);
    widget.setVisible(true);
}

// One of the two lists the in-game menu opens: the items, then "Cancel"
// (mapped to cancelItem), under the translated header, shown.
void showListMenu(PopupMenu &menu, const char *headerKey, std::vector<std::string> items,
                  std::map<int, int> &indexMap) {
    // The items are a copy, so "Cancel" is added without touching the caller's list, but the index
    // map is the caller's own and gains an entry. An empty list still opens, with "Cancel" as its
    // only item.
    Lang &lang = Lang::getInstance();
    // Mapped before the item is added, while the size still equals the index "Cancel" will get:
    // after items 0 and 1 it is 2.
    indexMap[static_cast<int>(items.size())] = cancelItem;
    items.push_back(padded(lang.getString("Cancel")));
    // The size is set back on each opening, since init only grows it; otherwise a short list would
    // keep the size of a longer one before it.
    menu.setW(menuStartSize);
    menu.setH(menuStartSize);
    menu.init(padded(lang.getString(headerKey)), items);
    show(menu);
}

}  // namespace

// True for a slot whose handshake is complete but which has not played a frame yet. Anywhere but
// on the server there is no server interface, and the answer is false, as it is for an index
// outside the slots.
bool Game::slotJustJoined(int startLocationIndex) {
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    if (server == nullptr || startLocationIndex < 0 || startLocationIndex >= GameConstants::maxPlayers) {
        return false;
    }
    // The slot is fetched and read under its mutex. Only the yes or no leaves the function, so no
    // slot pointer is used after the lock is gone.
    MutexLocker lock(server->getSlotMutex(startLocationIndex), CODE_AT_LINE);
    ConnectionSlot *slot = server->getSlot(startLocationIndex, false);
    return slot != nullptr && slot->isHandshakeComplete() && slot->getCurrentFrameCount() <= 0;
}

// The role decides whether pausing is allowed and, with onlyWhenChanged, whether there is anything
// to rebuild; then the entries are chosen and their indices noted. With onlyWhenChanged it goes on
// only when a player has just joined the server or this client has just become administrator. Each
// rebuild closes the open menus.
void Game::buildInGameMenu(bool onlyWhenChanged) {
    NetworkManager &manager = NetworkManager::getInstance();
    InGameMenuEntries::Situation situation;
    switch (manager.getRole()) {
    case nrServer: {
        situation.pausingAllowed = true;
        if (onlyWhenChanged) {
            bool someoneJoined = false;
            // The slots are looked at only while the menu lacks its disconnect entry. Once it has
            // one, further joins no longer rebuild the menu, which would close it under the
            // player's hand.
            if (disconnectPlayerMenuIndex == -1 && world != nullptr) {
                for (int i = 0; i < world->getFactionCount() && !someoneJoined; ++i) {
                    someoneJoined = slotJustJoined(world->getFaction(i)->getStartLocationIndex());
                }
            }
            if (!someoneJoined) {
                return;
            }
        }
        break;
    }
    case nrClient: {
        ClientInterface *client = manager.getClientInterface(false);
        const int sessionKey = client != nullptr ? client->getSessionKey() : 0;
        const int clientSettingsAdmin =
            client != nullptr && client->getGameSettings() != nullptr ? client->getGameSettings()->getMasterserver_admin()
                                                                      : -1;
        situation.pausingAllowed = client != nullptr && InGameMenuEntries::clientAdministers(
                                                            sessionKey, gameSettings.getMasterserver_admin(),
                                                            clientSettingsAdmin);
        if (onlyWhenChanged) {
            // The right is new when the match's own settings do not yet carry our session key but
            // the client interface's settings make us administrator. Minus one is passed for the
            // match's value so that only the other settings decide.
            const bool rightJustGiven = client != nullptr && gameSettings.getMasterserver_admin() != sessionKey &&
                                        InGameMenuEntries::clientAdministers(sessionKey, -1, clientSettingsAdmin);
            if (!rightJustGiven) {
                return;
            }
            // Storing the key makes the test above fail next time, so the menu is rebuilt once for
            // the new right and not on every call. The client cannot be null here, because
            // rightJustGiven requires it.
            gameSettings.setMasterserver_admin(sessionKey);
            gameSettings.setMasterserver_admin_factionIndex(client->getPlayerIndex());
        }
        break;
    }
    default:
        // A match that is neither server nor client has no joins or rights to watch, so it builds
        // the menu only when asked outright.
        if (onlyWhenChanged) {
            return;
        }
        break;
    }
    const Faction *own = world != nullptr ? world->getFaction(world->getThisFactionIndex()) : nullptr;
    situation.teamSwitchAllowed = isFlagType1Set(flagAllowTeamSwitching);
    situation.playerHasPlayingFaction = own != nullptr && !isObserver(own);
    situation.settingsHaveNetworkSlot = gameSettings.isNetworkMatch();
    situation.scenarioSet = !gameSettings.getScenario().empty();

    // Reset before the loop so that an entry left out this time does not keep its index from the
    // last build and answer for another item.
    exitGameMenuIndex = joinTeamMenuIndex = pauseMenuIndex = saveMenuIndex = keyboardSetupMenuIndex =
        disconnectPlayerMenuIndex = -1;
    Lang &lang = Lang::getInstance();
    std::vector<std::string> items;
    for (InGameMenuEntries::Entry entry : InGameMenuEntries::entriesFor(situation)) {
        // Taken before the item is added, so it is the position the entry gets. With exit, pause
        // and cancel in that order, exit is 0, pause is 1, and a click on item 2 matches no stored
        // index.
        const int index = static_cast<int>(items.size());
        items.push_back(padded(lang.getString(InGameMenuEntries::languageKey(entry))));
        switch (entry) {
        case InGameMenuEntries::exitGame: exitGameMenuIndex = index; break;
        case InGameMenuEntries::joinOtherTeam: joinTeamMenuIndex = index; break;
        case InGameMenuEntries::pauseResume: pauseMenuIndex = index; break;
        case InGameMenuEntries::saveGame: saveMenuIndex = index; break;
        case InGameMenuEntries::disconnectPlayer: disconnectPlayerMenuIndex = index; break;
        case InGameMenuEntries::keyboardSetup: keyboardSetupMenuIndex = index; break;
        case InGameMenuEntries::cancel: break;
        }
    }
    popupMenu.setW(menuStartSize);
    popupMenu.setH(menuStartSize);
    popupMenu.init(padded(lang.getString("GameMenuTitle")), items);
    hideMenus();
}

// inGameMenuOpen is cleared along with the menus; left set, it would keep saying that the menu is
// open.
void Game::hideMenus() {
    hide(popupMenu);
    hide(popupMenuSwitchTeams);
    hide(popupMenuDisconnectPlayer);
    inGameMenuOpen = false;
}

void Game::resetInGameWidgets() {
    hideMenus();
    // Clearing enabled is enough for the boxes, since isLayerShown asks nothing else of them. The
    // menus need hideMenus.
    for (GraphicMessageBox *box :
         {&switchTeamConfirmMessageBox, &disconnectPlayerConfirmMessageBox, &mainMessageBox, &errorMessageBox}) {
        box->setEnabled(false);
    }
    exitGameMenuIndex = joinTeamMenuIndex = pauseMenuIndex = saveMenuIndex = keyboardSetupMenuIndex =
        disconnectPlayerMenuIndex = -1;
    pausedForJoinGame = pausedBeforeJoinGame = pauseStateChanged = joinPauseRequestSent = false;
    initialResumeSpeedLoops = false;
}

void Game::showInGameMenu(bool shown) {
    if (shown) {
        show(popupMenu);
    } else {
        hide(popupMenu);
    }
    // A local match stands still while its menu is open.
    inGameMenuOpen = shown;
}

// --- The layers over the match ---

PopupMenu *Game::layerMenu(InGameLayer layer) {
    // Together with layerBox this splits the layers into menus and boxes, and callers tell the
    // kind by which of the two returns null. A new layer needs a case in exactly one of them.
    switch (layer) {
    case InGameLayer::gameMenu: return &popupMenu;
    case InGameLayer::switchTeamsMenu: return &popupMenuSwitchTeams;
    case InGameLayer::disconnectPlayerMenu: return &popupMenuDisconnectPlayer;
    default: return nullptr;
    }
}

GraphicMessageBox *Game::layerBox(InGameLayer layer) {
    switch (layer) {
    case InGameLayer::switchTeamQuestion: return &switchTeamConfirmMessageBox;
    case InGameLayer::disconnectQuestion: return &disconnectPlayerConfirmMessageBox;
    case InGameLayer::errorBox: return &errorMessageBox;
    case InGameLayer::leaveQuestion: return &mainMessageBox;
    default: return nullptr;
    }
}

GraphicComponent &Game::layerWidget(InGameLayer layer) {
    if (PopupMenu *menu = layerMenu(layer)) {
        return *menu;
    }
    // Relies on each layer that is not a menu being a box. A layer missing from both lookups would
    // dereference null here and in isLayerShown.
    return *layerBox(layer);
}

bool Game::isLayerShown(InGameLayer layer) {
    // As the renderer draws them: a menu while visible and enabled, a box
    // while enabled.
    if (const PopupMenu *menu = layerMenu(layer)) {
        return menu->getVisible() && menu->getEnabled();
    }
    return layerBox(layer)->getEnabled();
}

bool Game::layerCovers(InGameLayer layer, int x, int y) {
    if (!isLayerShown(layer)) {
        return false;
    }
    if (PopupMenu *menu = layerMenu(layer)) {
        // An item that the pointer can hit counts as part of the menu even where covers says no.
        return menu->covers(x, y) || menu->mouseClick(x, y);
    }
    return layerBox(layer)->covers(x, y);
}

bool Game::topInGameLayerAt(int x, int y, InGameLayer &top) {
    // Done first so that an error which has just arrived or gone counts for this very event, not
    // only after the next drawing.
    syncErrorMessageBox();
    // The first layer from the top that covers the point wins. When none does, top keeps the
    // caller's value, so it may be read only after a true result.
    for (InGameLayer layer : inGameLayersTopFirst) {
        if (layerCovers(layer, x, y)) {
            top = layer;
            return true;
        }
    }
    return false;
}

// --- The left click ---

bool Game::clickInGameLayers(int x, int y) {
    // Returns true for any click on a shown layer, even beside its buttons, so the caller can keep
    // that click from the match underneath. The starting value is not an answer; it is used only
    // once topInGameLayerAt has replaced it.
    InGameLayer top = InGameLayer::gameMenu;
    if (!topInGameLayerAt(x, y, top)) {
        return false;
    }
    if (PopupMenu *menu = layerMenu(top)) {
        // A click on the menu but on none of its items is taken and changes nothing; the menu
        // stays open.
        if (menu->mouseClick(x, y)) {
            clickMenuEntry(top, menu->mouseClickedMenuItem(x, y).first);
        }
        return true;
    }
    int button = -1;
    if (layerBox(top)->mouseClick(x, y, button)) {
        answerBox(top, button);
    }
    return true;
}

void Game::clickMenuEntry(InGameLayer layer, int itemIndex) {
    // The menu closes before its choice is carried out, so the action finds it out of the way and
    // may open a list or a question of its own. "Cancel" needs no special case for closing.
    switch (layer) {
    case InGameLayer::gameMenu:
        showInGameMenu(false);
        carryOutMenuEntry(itemIndex);
        break;
    case InGameLayer::switchTeamsMenu:
        hide(popupMenuSwitchTeams);
        chooseTeam(itemIndex);
        break;
    case InGameLayer::disconnectPlayerMenu:
        hide(popupMenuDisconnectPlayer);
        chooseDisconnectPlayer(itemIndex);
        break;
    default: break;
    }
}

void Game::answerBox(InGameLayer layer, int button) {
    switch (layer) {
    case InGameLayer::switchTeamQuestion:
        switchTeamConfirmMessageBox.setEnabled(false);
        answerSwitchTeamVote(button);
        break;
    case InGameLayer::disconnectQuestion:
        disconnectPlayerConfirmMessageBox.setEnabled(false);
        // Button 0 is "Yes". The player to disconnect was stored when the question was opened, so
        // it does not depend on what the list holds by now.
        if (button == 0 && world != nullptr) {
            commander.tryDisconnectNetworkPlayer(world->getFaction(world->getThisFactionIndex()),
                                                 playerIndexDisconnect);
        }
        break;
    case InGameLayer::errorBox:
        // Disabling the box would not be enough by itself: syncErrorMessageBox raises it again for
        // as long as there is an error text.
        closeErrorBox();
        errorMessageBox.setEnabled(false);
        break;
    case InGameLayer::leaveQuestion:
        // "Yes" tells the network game first, if there is one, and then sets the quit mark. The
        // box is left enabled in that case; any other button only closes it.
        if (button == 0) {
            if (GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false)) {
                network->quitGame(true);
            }
            quitTriggeredIndicator = true;
        } else {
            mainMessageBox.setEnabled(false);
        }
        break;
    default: break;
    }
}

void Game::mouseMoveInGameMenus(int x, int y) {
    // Only the layer on top under the pointer lights a button; the buttons
    // of the layers below go dark, as a click would not reach them.
    InGameLayer top = InGameLayer::gameMenu;
    const bool overALayer = topInGameLayerAt(x, y, top);
    // Each shown layer gets a move, not just the one on top. With the leave question over the open
    // menu, the question receives the pointer's position and the menu receives offScreen, which
    // puts out a button lit earlier.
    for (InGameLayer layer : inGameLayersTopFirst) {
        if (isLayerShown(layer)) {
            const bool pointed = overALayer && layer == top;
            layerWidget(layer).mouseMove(pointed ? x : offScreen, pointed ? y : offScreen);
        }
    }
}

void Game::carryOutMenuEntry(int itemIndex) {
    // Must come before the comparisons: entries missing from the menu have the index -1, so a
    // negative item would match the first of them.
    if (itemIndex < 0) {
        return;
    }
    Lang &lang = Lang::getInstance();
    // The indices are those of the last buildInGameMenu, so items and numbers belong to the same
    // build. "Cancel" has no index of its own and falls through without effect.
    if (itemIndex == exitGameMenuIndex) {
        // Titled by the entry that asks it: an empty title bar reads as a
        // box that lost its text. A question already up (the leave question,
        // or the end of the battle's, which asks the same) stays: the entry
        // asks to leave, it never takes the question away.
        if (!mainMessageBox.getEnabled()) {
            showMessageBox(lang.getString("ExitBattleQuestion"), lang.getString("ExitGameMenu"), false);
        }
    } else if (itemIndex == joinTeamMenuIndex) {
        showSwitchTeamsMenu();
    } else if (itemIndex == disconnectPlayerMenuIndex) {
        showDisconnectPlayerMenu();
    } else if (itemIndex == keyboardSetupMenuIndex) {
        openKeySetup();
    } else if (itemIndex == pauseMenuIndex) {
        togglePause();
    } else if (itemIndex == saveMenuIndex) {
        quickSaveGame();
    }
}

// --- The team-switch list ---

void Game::showSwitchTeamsMenu() {
    const Faction *own = world != nullptr ? world->getFaction(world->getThisFactionIndex()) : nullptr;
    if (own == nullptr) {
        return;
    }
    switchTeamIndexMap.clear();
    std::vector<std::string> items;
    Lang &lang = Lang::getInstance();
    std::set<int> usedTeams;
    // Lists players rather than teams: two players on team 3 give two items that lead to the same
    // team. Observers are left out and their teams do not count as used.
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        if (isObserver(faction)) {
            continue;
        }
        usedTeams.insert(faction->getTeam());
        if (faction->getIndex() != own->getIndex() && faction->getTeam() != own->getTeam()) {
            // With the player on team 1 and others on teams 2 and 3, item 0 maps to 2 and item 1
            // to 3. The new team is then item 2, mapped to -100, and "Cancel" is item 3, mapped to
            // -1.
            switchTeamIndexMap[static_cast<int>(items.size())] = faction->getTeam();
            items.push_back(paddedLanguageText(lang, "JoinPlayerTeam", "  Join player #%d - %s on Team: %d  ",
                                               {faction->getIndex(), gameSettings.getNetworkPlayerName(i),
                                                faction->getTeam()}));
        }
    }
    if (static_cast<int>(usedTeams.size()) < teamCount) {
        switchTeamIndexMap[static_cast<int>(items.size())] = newTeamItem;
        items.push_back(padded(lang.getString("CreateNewTeam")));
    }
    showListMenu(popupMenuSwitchTeams, "SwitchTeams", items, switchTeamIndexMap);
}

void Game::chooseTeam(int itemIndex) {
    const auto found = switchTeamIndexMap.find(itemIndex);
    // An item that is not in the map is treated like "Cancel".
    if (found == switchTeamIndexMap.end() || found->second == cancelItem || world == nullptr) {
        return;
    }
    const Faction *own = world->getFaction(world->getThisFactionIndex());
    // The free team is looked for at the moment of choosing, not when the list was built, since
    // teams may have changed while it stood open.
    commander.trySwitchTeam(own, found->second == newTeamItem ? findFreeTeam() : found->second);
}

void Game::answerSwitchTeamVote(int button) {
    Faction *own = world != nullptr ? world->getFaction(world->getThisFactionIndex()) : nullptr;
    if (own == nullptr) {
        return;
    }
    // The vote is found through the faction index that askOpenSwitchTeamVote stored when it put up
    // the question. It may no longer exist, and then the answer is dropped.
    SwitchTeamVote *vote = own->getSwitchTeamVote(own->getCurrentSwitchTeamVoteFactionIndex());
    if (vote == nullptr) {
        return;
    }
    // The answer is written into the vote before the vote is passed on, because the command gets
    // no button of its own. Any button other than the first counts as a refusal.
    vote->voted = true;
    vote->allowSwitchTeam = button == 0;
    commander.trySwitchTeamVote(own, vote);
}

void Game::askOpenSwitchTeamVote() {
    if (headlessServerMode || world == nullptr || world->getFactionCount() <= 0) {
        return;
    }
    Faction *own = world->getFaction(world->getThisFactionIndex());
    const SwitchTeamVote *vote = own != nullptr ? own->getFirstOpenSwitchTeamVote() : nullptr;
    if (vote == nullptr) {
        return;
    }
    // Asked until answered, a loaded match's open vote too; the box is only
    // filled again for another asker, so that an open question costs a frame
    // nothing.
    if (switchTeamConfirmMessageBox.getEnabled() && own->getCurrentSwitchTeamVoteFactionIndex() == vote->factionIndex) {
        return;
    }
    // The world's settings are preferred for the player's name; the match's own copy serves when
    // the world has none.
    const GameSettings *settings = world->getGameSettings() != nullptr ? world->getGameSettings() : &gameSettings;
    Lang &lang = Lang::getInstance();
    const std::string english = "Allow player [%s] to join your team\n(changing from team# %d to team# %d)?";
    const std::string asked = lang.hasString("AllowPlayerJoinTeam") ? lang.getString("AllowPlayerJoinTeam") : english;
    switchTeamConfirmMessageBox.setText(CheckedTextFormat::format(
        asked, english, {settings->getNetworkPlayerName(vote->factionIndex), vote->oldTeam, vote->newTeam}));
    switchTeamConfirmMessageBox.init2(lang.getString("Yes"), lang.getString("No"), -1, -1);
    show(switchTeamConfirmMessageBox);
    // This index has two readers: answerSwitchTeamVote finds the vote by it, and the test above
    // compares it with the next open vote. While the box asks for faction 2, a vote of faction 2
    // leaves it alone and one of faction 4 fills it anew.
    own->setCurrentSwitchTeamVoteFactionIndex(vote->factionIndex);
}

// --- The disconnect list ---

void Game::showDisconnectPlayerMenu() {
    if (world == nullptr) {
        return;
    }
    const Faction *own = world->getFaction(world->getThisFactionIndex());
    const bool isServer = NetworkManager::getInstance().getRole() == nrServer;
    disconnectPlayerIndexMap.clear();
    std::vector<std::string> items;
    Lang &lang = Lang::getInstance();
    for (int i = 0; i < world->getFactionCount(); ++i) {
        const Faction *faction = world->getFaction(i);
        // A player who connected but has played no frame yet may be any
        // slot's; the host lists him so that he can be sent away.
        const bool justJoined = isServer && slotJustJoined(faction->getStartLocationIndex());
        // The ordinary case is a playing faction other than our own, under network control and not
        // yet disconnected. A player who has just joined is listed without meeting any of this.
        const bool networkPlayer = !isObserver(faction) && (own == nullptr || faction->getIndex() != own->getIndex()) &&
                                   faction->getControlType() == ctNetwork &&
                                   gameSettings.getNetworkPlayerStatuses(i) != npstDisconnected;
        if (!justJoined && !networkPlayer) {
            continue;
        }
        // The map keeps the faction's index while the text shows it plus one: faction 0 reads as
        // player #1.
        disconnectPlayerIndexMap[static_cast<int>(items.size())] = faction->getIndex();
        items.push_back(paddedLanguageText(lang, "DisconnectNetorkPlayerIndex", "  Disconnect player #%d - %s:  ",
                                           {faction->getIndex() + 1, gameSettings.getNetworkPlayerName(i)}));
    }
    showListMenu(popupMenuDisconnectPlayer, "DisconnectNetorkPlayer", items, disconnectPlayerIndexMap);
}

void Game::chooseDisconnectPlayer(int itemIndex) {
    const auto found = disconnectPlayerIndexMap.find(itemIndex);
    if (found == disconnectPlayerIndexMap.end() || found->second == cancelItem || world == nullptr) {
        return;
    }
    const int factionIndex = found->second;
    // Looked up anew, because the list may have been open for a while; without a faction no
    // question is asked.
    const Faction *faction = world->getFaction(factionIndex);
    if (faction == nullptr) {
        return;
    }
    const GameSettings *settings = world->getGameSettings() != nullptr ? world->getGameSettings() : &gameSettings;
    const std::string playerName = settings->getNetworkPlayerName(factionIndex);
    Lang &lang = Lang::getInstance();
    disconnectPlayerConfirmMessageBox.setText(paddedLanguageText(lang, "DisconnectNetorkPlayerIndexConfirm",
                                                                 "  Confirm disconnection for player #%d - %s?  ",
                                                                 {factionIndex + 1, playerName}));
    disconnectPlayerConfirmMessageBox.init2(lang.getString("Yes"), lang.getString("No"), -1, -1);
    disconnectPlayerConfirmMessageBox.setEnabled(true);
    disconnectPlayerConfirmMessageBox.setVisible(true);
    // This is the start location, not the faction index used for the name and the texts above.
    // answerBox hands it on when the question is answered with "Yes", so the two must not be mixed
    // up.
    playerIndexDisconnect = faction->getStartLocationIndex();
    // Everybody hears of it before the administrator confirms.
    sendToEveryLanguage("DisconnectNetorkPlayerIndexConfirmed",
                        "Notice - Admin is warning to disconnect player #%d - %s!", {factionIndex + 1, playerName}, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// --- Drawing ---

void Game::syncErrorMessageBox() {
    // The box follows the error text: an empty text closes it and any other text opens it. Code
    // that wants the box gone for good has to clear the text.
    const std::string &text = getErrorMessage();
    if (text.empty()) {
        errorMessageBox.setEnabled(false);
        return;
    }
    // Filled only when it is closed or shows another text. This runs for each drawing and each
    // pointer event, so an unchanged error costs just the comparison.
    if (!errorMessageBox.getEnabled() || errorMessageBox.getText() != text) {
        errorMessageBox.init(Lang::getInstance().getString("Ok"));
        errorMessageBox.setText(text);
        errorMessageBox.setHeader(Lang::getInstance().getString("ErrorFromServer"));
        errorMessageBox.setEnabled(true);
        errorMessageBox.setVisible(true);
    }
}

// The widgets over the match's interface, from the lowest layer up.
void Game::renderInGameWidgets() {
    // Without a renderer there is nothing to draw, and the error box is not brought up to date
    // here either.
    Renderer *renderer = Renderer::getInitialised();
    if (renderer == nullptr) {
        return;
    }
    syncErrorMessageBox();
    // Runs backwards through the order in which clicks are tested. What is drawn last lies on top,
    // so the layer the player sees uppermost is also the one that takes the click.
    for (auto layer = inGameLayersTopFirst.rbegin(); layer != inGameLayersTopFirst.rend(); ++layer) {
        if (!isLayerShown(*layer)) {
            continue;
        }
        if (const PopupMenu *menu = layerMenu(*layer)) {
            renderer->renderPopupMenu(menu);
        } else {
            renderer->renderMessageBox(layerBox(*layer));
        }
    }
}

}}  // namespace Zorvan::Game
