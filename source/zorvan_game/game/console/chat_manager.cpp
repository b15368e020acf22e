/*
 * Turns key events and typed text into chat lines, sends them over the game network interface and
 * shows received ones on the console. Enter opens the edit line, then sends it, or hands it to a
 * custom input callback that was set for one use. The text and characterLengths change together,
 * one byte length per UTF-8 character, so deleting and limits work by whole characters. Typing
 * records the current word in completionPrefix, while completion leaves it alone, which lets
 * repeated Tab presses step through the matching names. Without a console nothing is shown, but
 * lines are still sent.
 */
#include "game/console/chat_manager.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "game/console/console.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "platform/sdl/key_codes.h"
#include "platform/sdl/text_encoding.h"
#include "sound/sound_renderer.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::isKeyPressed;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

std::string lowerCase(std::string value) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes of multi-byte characters become where char is signed.
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

bool startsWith(const std::string &value, const std::string &prefix) {
    // A value shorter than the prefix compares as unequal, so it needs no length check; an empty
    // prefix matches everything.
    return value.compare(0, prefix.size(), prefix) == 0;
}

// The part after the last space: the word being typed.
std::string lastWord(const std::string &text) {
    // "hi bo" gives "bo", a text without a space gives itself, and a text ending in a space gives
    // an empty word.
    const std::string::size_type space = text.rfind(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

bool chatStaysActive() {
    const Config *config = Config::findInstance();
    return config != nullptr && config->getBool("ChatStaysActive", "false");
}

// The key bound to team mode, or none when no key settings are loaded.
bool isTeamModeKey(SDL_KeyboardEvent key) {
    const Config *keys = Config::findInstance(cfgMainKeys);
    return keys != nullptr && isKeyPressed(keys->getSDLKey("ChatTeamMode"), key);
}

}  // namespace

ChatManager::ChatManager() {
    const CoreData &coreData = CoreData::getInstance();
    // The cast leaves a null pointer when the console font is not of this kind.
    font = dynamic_cast<Shared::Graphics::Font2D *>(coreData.getConsoleFont());
    font3D = dynamic_cast<Shared::Graphics::Font3D *>(coreData.getConsoleFont3D());
}

// Lifts a ban on team mode, but leaves teamMode and any text being edited as they are.
void ChatManager::init(Console *newConsole, int newOwnTeamIndex, bool newInMenu,
                       const std::string &newSenderNameOverride) {
    console = newConsole;
    ownTeamIndex = newOwnTeamIndex;
    inMenu = newInMenu;
    senderNameOverride = newSenderNameOverride;
    teamModeDisabled = false;
}

// Does not return: it logs the error and throws it on as a talvor_runtime_error. The line passed
// in is that of the catch block, not of the place that failed.
void ChatManager::reportFailure(const char *function, int line, const std::exception &error, bool withLineLabel) {
    // Built as a text of its own: the exception's text may carry a peer's
    // words and any length.
    const std::string message = std::string("In [") + __FILE__ + "::" + function + (withLineLabel ? " Line: " : " ") +
                                std::to_string(line) + "] error [" + error.what() + "]\n";
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", message.c_str());
    throw talvor_runtime_error(message);
}

// ---- Keys ----

void ChatManager::keyDown(SDL_KeyboardEvent key) {
    try {
        // Tested only while no line is being edited, so that typing the bound key into a message
        // does not switch the mode. It comes before Enter is handled, because Enter may start
        // editing.
        if (!editing && isTeamModeKey(key)) {
            switchTeamMode();
        }
        if (isKeyPressed(SDLK_RETURN, key, false)) {
            onEnter();
        } else if (isKeyPressed(SDLK_TAB, key, false)) {
            if (!text.empty()) {
                completeName();
            }
        } else if (isKeyPressed(SDLK_BACKSPACE, key, false)) {
            // Passing true makes the shortened word the new base for name completion.
            deleteText(1, true);
        }
    } catch (const std::exception &error) {
        reportFailure(__FUNCTION__, __LINE__, error, false);
    }
}

// Only logs the key; characters reach the line through textInput.
void ChatManager::keyPress(SDL_KeyboardEvent key) {
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s] key = %d\n", __FILE__, __FUNCTION__,
                             static_cast<int>(key.keysym.sym));
}

void ChatManager::keyUp(SDL_KeyboardEvent key) {
    try {
        if (editing && isKeyPressed(SDLK_ESCAPE, key, false)) {
            // Cleared before the callback runs, so a cancelled input hands over an empty text,
            // with true to tell it from a finished one.
            clearText();
            editing = false;
            if (customInput != nullptr) {
                CustomInputCallbackInterface *callback = customInput;
                // Emptied before the call, so that a callback which starts another custom input
                // does not have its new registration wiped afterwards.
                customInput = nullptr;
                callback->processInputText(text, true);
            }
        }
    } catch (const std::exception &error) {
        reportFailure(__FUNCTION__, __LINE__, error, true);
    }
}

void ChatManager::switchTeamMode() {
    if (teamModeDisabled) {
        if (!inMenu && console != nullptr) {
            console->addLine(Lang::getInstance().getString("ChatModeDisabledToAvoidCheating"));
        }
        return;
    }
    if (inMenu) {
        return;
    }
    teamMode = !teamMode;
    if (console != nullptr) {
        Lang &lang = Lang::getInstance();
        console->addLine(lang.getString("ChatMode") + ": " + lang.getString(teamMode ? "Team" : "All"));
    }
}

// Starts an ordinary chat line: a custom input's callback and its length limit do not carry over.
void ChatManager::switchOnEdit() {
    editing = true;
    clearText();
    customInput = nullptr;
    maxCustomTextLength = maxTextLength;
}

void ChatManager::onEnter() {
    if (!editing) {
        switchOnEdit();
        return;
    }
    if (customInput != nullptr) {
        // All state is reset before the callback runs, since it may call startCustomInput and that
        // must stay in force. The text is copied first because clearText empties the member.
        // Unlike a chat line, an empty custom input is handed over too.
        editing = false;
        CustomInputCallbackInterface *callback = customInput;
        customInput = nullptr;
        const std::string finished = text;
        clearText();
        callback->processInputText(finished, false);
        return;
    }
    if (text.empty()) {
        editing = false;
        clearText();
        return;
    }
    sendLine();
}

// A console line names its player by start location, as the header's name
// and colour are looked up; a local match has no network player index.
int ChatManager::ownPlayerIndex(GameNetworkInterface &network) {
    const GameSettings *settings = network.getGameSettings();
    const int faction = settings != nullptr ? settings->getThisFactionIndex() : -1;
    // Without settings the faction is -1, so this range test also keeps the null settings from
    // being read.
    if (faction >= 0 && faction < settings->getFactionCount()) {
        return settings->getStartLocationIndex(faction);
    }
    return network.getPlayerIndex();
}

void ChatManager::sendLine() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface();
    if (console != nullptr) {
        if (!senderNameOverride.empty()) {
            console->addLine(text, false, senderNameOverride, Console::white(), teamMode);
        } else {
            console->addLine(text, false, ownPlayerIndex(*network), Console::white(), teamMode);
        }
    }
    // The mark goes into the sent text only, and showReceivedLines strips it at the other end. A
    // team index of -1 addresses everyone: in team mode with ownTeamIndex 2 the line carries 2,
    // and receivers on other teams skip it.
    network->sendTextMessage(std::string(1, playerLineMark) + text, teamMode ? ownTeamIndex : -1, false, "");
    // In the menu, or with ChatStaysActive set, the edit line stays open for the next message.
    if (!inMenu && !chatStaysActive()) {
        editing = false;
    }
    clearText();
}

// ---- Name completion ----

std::string ChatManager::completionFrom(const std::vector<std::string> &names, const std::string &searchWord,
                                        const std::string &currentWord, bool &replacing) const {
    // Returns what must follow searchWord to make the chosen name. With Bob, Bobby and Boris and
    // the search "bo", the first call returns "b". Once the current word is "bob", Bob counts as
    // replaced and Bobby is next, giving "bby" with replacing set. After Boris no later candidate
    // is left, so it goes round to Bob.
    const std::string search = lowerCase(searchWord);
    const std::string current = lowerCase(currentWord);
    int replaced = -1;
    std::vector<int> candidates;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        const std::string name = lowerCase(names[static_cast<size_t>(i)]);
        // A name no longer than the search has nothing left to add, so it is passed over.
        if (name.size() <= search.size() || !startsWith(name, search)) {
            continue;
        }
        if (name == current) {
            replaced = i;
        } else {
            candidates.push_back(i);
        }
    }
    // Also the case when the sole match already stands in the text; replacing is then left
    // untouched.
    if (candidates.empty()) {
        return std::string();
    }
    // The candidate after the one being replaced, round to the first.
    int chosen = candidates.front();
    for (int candidate : candidates) {
        if (candidate > replaced) {
            chosen = candidate;
            break;
        }
    }
    replacing = replaced != -1;
    // Cut from the name as spelled, not from its lower-case copy, so the added part keeps its
    // capitals while the typed part stays as typed.
    return names[static_cast<size_t>(chosen)].substr(searchWord.size());
}

void ChatManager::completeName() {
    const std::string currentWord = lastWord(text);
    std::vector<std::string> playerNames;
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    // Without an interface or settings the name list stays empty and the search falls through to
    // completionList.
    if (const GameSettings *settings = network != nullptr ? network->getGameSettings() : nullptr) {
        for (int i = 0; i < settings->getFactionCount(); ++i) {
            playerNames.push_back(settings->getNetworkPlayerName(i));
        }
    }
    bool replacing = false;
    std::string completion = completionFrom(playerNames, completionPrefix, currentWord, replacing);
    if (completion.empty()) {
        replacing = false;
        completion = completionFrom(completionList, completionPrefix, currentWord, replacing);
    }
    if (completion.empty()) {
        return;
    }
    if (replacing) {
        // Removes the whole word completed before, counted in characters, then puts the typed
        // prefix back in front of the new ending: "bob" goes and "bo" + "bby" comes. Passing false
        // here and below keeps completionPrefix at "bo", which the next Tab needs to find the
        // following name.
        deleteText(static_cast<int>(Shared::Platform::getUtf8CharacterLengths(currentWord).size()), false);
        completion = completionPrefix + completion;
    }
    appendText(completion, false);
}

// ---- Editing ----

void ChatManager::clearText() {
    text.clear();
    characterLengths.clear();
}

bool ChatManager::textInput(const std::string &input) {
    const int limit = limitInForce();
    // Input that is too long is cut, not refused: with 8 characters present and a limit of 10, the
    // first 2 of 5 are added.
    const std::string fitting = limitTextLength(input, getCharacterCount(), limit);
    if (!editing || getCharacterCount() >= limit || fitting.empty()) {
        return false;
    }
    appendText(fitting, true);
    updateCompletionPrefix();
    return true;
}

void ChatManager::addText(const std::string &added) {
    // The limit counts characters, so the text is added by whole characters.
    const int addedCharacters = static_cast<int>(Shared::Platform::getUtf8CharacterLengths(added).size());
    // All or nothing, unlike textInput: a text that would pass the limit is not added at all.
    if (editing && getCharacterCount() + addedCharacters <= limitInForce()) {
        appendText(added, false);
    }
}

void ChatManager::appendText(const std::string &added, bool updatePrefix) {
    std::string::size_type start = 0;
    // Text and lengths grow in step, one entry per character; deleteText relies on this to find
    // where the last character begins.
    for (int length : Shared::Platform::getUtf8CharacterLengths(added)) {
        characterLengths.push_back(length);
        text.append(added, start, static_cast<std::string::size_type>(length));
        start += static_cast<std::string::size_type>(length);
        if (updatePrefix) {
            updateCompletionPrefix();
        }
    }
}

void ChatManager::deleteText(int count, bool updatePrefix) {
    if (text.empty() || count < 0) {
        return;
    }
    for (int round = 0; round < count && !characterLengths.empty(); ++round) {
        const std::string::size_type length =
            std::min(static_cast<std::string::size_type>(characterLengths.back()), text.size());
        text.erase(text.size() - length);
        characterLengths.pop_back();
        if (updatePrefix) {
            updateCompletionPrefix();
        }
    }
}

// Counts in characters but cuts in bytes: with currentLength 8 and maxLength 10, "aéb" yields
// "aé", which is 3 bytes. No character is split.
std::string ChatManager::limitTextLength(const std::string &input, int currentLength, int maxLength) {
    std::string::size_type bytes = 0;
    int characters = currentLength;
    for (int length : Shared::Platform::getUtf8CharacterLengths(input)) {
        if (characters + 1 > maxLength) {
            break;
        }
        ++characters;
        bytes += static_cast<std::string::size_type>(length);
    }
    return input.substr(0, bytes);
}

void ChatManager::updateCompletionPrefix() {
    // After a space or on an empty text the former prefix stays: "hi bo" sets "bo", and "hi bo "
    // still leaves "bo".
    if (text.empty() || text.back() == ' ') {
        return;
    }
    completionPrefix = lastWord(text);
}

std::string ChatManager::asPlayerLine(const std::string &line) {
    // A line already marked is returned unchanged, so a second call adds no second mark.
    if (!line.empty() && line.front() == playerLineMark) {
        return line;
    }
    return std::string(1, playerLineMark) + line;
}

void ChatManager::startCustomInput(CustomInputCallbackInterface *callback, int maxLength) {
    editing = true;
    clearText();
    customInput = callback;
    // A length of zero or less means the ordinary chat limit.
    maxCustomTextLength = maxLength > 0 ? maxLength : maxTextLength;
}

void ChatManager::setTeamModeDisabled(bool disabled) {
    teamModeDisabled = disabled;
    if (disabled) {
        // Lifting the ban later does not bring team mode back; the player has to switch to it
        // again.
        teamMode = false;
    }
}

// ---- Received lines ----

void ChatManager::updateNetwork() {
    try {
        showReceivedLines();
    } catch (const std::exception &error) {
        reportFailure(__FUNCTION__, __LINE__, error, false);
    }
}

void ChatManager::showReceivedLines() {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface();
    const std::vector<NetworkChatEntry> entries = network->getChatTextList(true);
    if (entries.empty()) {
        return;
    }
    const std::string ownName = senderNameOverride.empty() ? network->getHumanPlayerName() : senderNameOverride;
    for (const NetworkChatEntry &entry : entries) {
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "In [%s::%s] got nmtText [%s] for team = %d\n", __FILE__,
                                 __FUNCTION__, entry.text.c_str(), entry.teamIndex);
        if (entry.teamIndex != -1 && entry.teamIndex != ownTeamIndex) {
            continue;
        }
        // A line without a target language is meant for everyone; one with a language is shown
        // only where that language is in use.
        if (!entry.targetLanguage.empty() && !Lang::getInstance().isLanguage(entry.targetLanguage)) {
            continue;
        }
        const bool teamLine = entry.teamIndex != -1;
        std::string shown = entry.text;
        // Only marked lines can sound the highlight, so other messages naming the player stay
        // quiet. The name is matched with its exact case anywhere in the line, and an empty own
        // name matches every marked line.
        if (!shown.empty() && shown.front() == playerLineMark) {
            if (shown.size() >= ownName.size() && (ownName.empty() || shown.find(ownName) != std::string::npos)) {
                SoundRenderer::getInstance().playFx(CoreData::getInstance().getHighlightSound(), true);
            }
            // Removed after the test above, which needs the mark, and before the line is shown.
            shown.erase(0, 1);
        }
        if (console != nullptr) {
            console->addLine(shown, true, entry.playerIndex, Console::white(), teamLine);
        }
        SystemFlags::handleDebug(SystemFlags::debugNetwork, "In [%s::%s] Added text to console\n", __FILE__,
                                 __FUNCTION__);
    }
}

}}  // namespace Zorvan::Game
