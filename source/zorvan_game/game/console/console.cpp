/*
 * Composes each message in one reusable pending record and copies it to the front of two
 * newest-first deques, the lines on screen and the longer history. Records that leave either deque
 * go to a common pool of spares, which later messages refill, so text buffers circulate. Time is
 * counted in ticks: lines expire only through update(), which leaves the history alone. Fonts are
 * held as plain pointers beside their ids, by which reload notices are matched.
 */
#include "game/console/console.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "facilities/game_constants.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "sound/sound_renderer.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/time_based_uuid.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Each update tick moves the clock on by one tick of the match's logic.
constexpr float secondsPerTick = 1.0f / static_cast<float>(GameConstants::updateFps);

void playClickSound() { SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA()); }

}  // namespace

Console::Console() {
    // The shipped settings hold every key; tools and tests that make a match
    // without them get the shipped values.
    if (const Config *config = Config::findInstance()) {
        maxLines = config->getInt("ConsoleMaxLines", "10");
        maxStoredLines = config->getInt("ConsoleMaxLinesStored", "20");
        timeout = static_cast<float>(config->getInt("ConsoleTimeout", "20"));
        lineHeight = config->getInt("FontConsoleBaseSize", "18") + 2;
    } else {
        lineHeight = 18 + 2;
    }
    // Every line the console can hold at once, with room for a usual text,
    // so that no line added in a match allocates.
    const std::size_t lineRoom = static_cast<std::size_t>(std::max(0, maxLines) + std::max(0, maxStoredLines)) + 1;
    // The extra record covers the moment in pushFront when a line has joined and the oldest has
    // not left yet: limits of 10 and 20 give 31 records.
    spareLines.resize(lineRoom);
    for (ConsoleLineInfo &line : spareLines) {
        line.text.reserve(textRoom);
    }
    pendingLine.text.reserve(textRoom);
    langTexts.reserve(langTextRoom);
    composedText.reserve(textRoom);
    Shared::Util::TimeBasedUuid uuid;
    Shared::Util::createTimeBasedUuid(uuid);
    // The unique suffix keeps consoles with the same instance name apart. The finished name is
    // stored because the destructor has to unregister under it, even after setInstanceName has
    // changed instanceName.
    fontCallbackName = instanceName + "_" + uuid.toText();
    CoreData::getInstance().registerFontChangedCallback(fontCallbackName, this);
    resetFonts();
}

Console::~Console() { CoreData::getInstance().unregisterFontChangedCallback(fontCallbackName); }

void Console::addLine(const std::string &line, bool playSound, int playerIndex, const Shared::Graphics::Vec3f &color,
                      bool teamMode, bool clearOtherLines) {
    try {
        const std::string sender = playerIndex >= 0 ? senderNameOf(playerIndex) : std::string();
        if (playSound) {
            playClickSound();
        }
        fillPendingLine(line, playerIndex, sender, color, teamMode);
        // Index -1 marks a line of nobody. With the flag set, as it is by default, such a line
        // reaches only the screen, while one with index 0 or more also joins the history.
        // clearOtherLines empties the history either way.
        insertLine(pendingLine, clearOtherLines, !(onlyChatMessagesInStoredLines && playerIndex == -1));
    } catch (const std::exception &error) {
        reportAddFailure(__FUNCTION__, __LINE__, error);
    }
}

void Console::addLine(const std::string &line, bool playSound, const std::string &playerName,
                      const Shared::Graphics::Vec3f &color, bool teamMode) {
    try {
        if (playSound) {
            playClickSound();
        }
        fillPendingLine(line, -1, playerName, color, teamMode);
        // The index is -1 here although there is a sender, so the history is asked for outright
        // instead of by the index test of the other form.
        insertLine(pendingLine, false, true);
    } catch (const std::exception &error) {
        reportAddFailure(__FUNCTION__, __LINE__, error);
    }
}

void Console::addLineOnly(const std::string &line) { addLine(line, false, -1, white(), false, true); }

void Console::addLangLine(const std::string &languageKey, bool clearOtherLines) {
    addLine(Lang::getInstance().getString(languageKey), false, -1, white(), false, clearOtherLines);
}

void Console::addLangLineWithSuffix(const std::string &languageKey, const std::string &suffix, bool clearOtherLines) {
    addLine(Lang::getInstance().getString(languageKey) + suffix, false, -1, white(), false, clearOtherLines);
}

void Console::addLangLineWithSuffix(const char *languageKey, const std::string &suffix, bool clearOtherLines) {
    composedText.assign(langText(languageKey));
    composedText.append(suffix);
    addLine(composedText, false, -1, white(), false, clearOtherLines);
}

// The result refers into langTexts, so it must be copied before another call adds an entry or
// clears them after a language change. The table keeps the key pointer itself, not its characters,
// so the key has to outlive the table, as a literal does.
const std::string &Console::langText(const char *languageKey) {
    if (langTextsChangeCount != Lang::getChangeCount()) {
        langTexts.clear();
        langTextsChangeCount = Lang::getChangeCount();
    }
    for (const LangText &known : langTexts) {
        if (known.key == languageKey || std::strcmp(known.key, languageKey) == 0) {
            return known.text;
        }
    }
    langTexts.push_back(LangText{languageKey, Lang::getInstance().getString(languageKey)});
    return langTexts.back().text;
}

void Console::fillPendingLine(const std::string &line, int playerIndex, const std::string &senderName,
                              const Shared::Graphics::Vec3f &color, bool teamMode) {
    // Assigning writes into the buffer already there; replacing the whole record would give up its
    // reserved room.
    pendingLine.text.assign(line);
    pendingLine.timeStamp = timeElapsed;
    pendingLine.playerIndex = playerIndex;
    pendingLine.senderName.assign(senderName);
    pendingLine.color = color;
    pendingLine.teamMode = teamMode;
}

void Console::addScenarioLangLine(const std::string &languageKey, bool clearOtherLines) {
    addLine(Lang::getInstance().getScenarioString(languageKey), false, -1, white(), false, clearOtherLines);
}

void Console::insertLine(const ConsoleLineInfo &info, bool clearOtherLines, bool keepInHistory) {
    if (clearOtherLines) {
        spareAll(lines);
        spareAll(storedLines);
    }
    pushFront(lines, info, maxLines);
    if (keepInHistory) {
        pushFront(storedLines, info, maxStoredLines);
    }
}

void Console::pushFront(Lines &list, const ConsoleLineInfo &info, int limit) {
    if (spareLines.empty()) {
        list.push_front(info);
    } else {
        // Moving takes over the spare's text buffer. The assignments below then set every field,
        // since the spare still carries the values of its former line.
        list.push_front(std::move(spareLines.back()));
        spareLines.pop_back();
        ConsoleLineInfo &line = list.front();
        line.text.assign(info.text);
        line.timeStamp = info.timeStamp;
        line.playerIndex = info.playerIndex;
        line.senderName.assign(info.senderName);
        line.color = info.color;
        line.teamMode = info.teamMode;
    }
    // One line per add: every add checks, so the limit holds.
    if (static_cast<int>(list.size()) > limit) {
        // With a limit of 10 the eleventh line pushes out the oldest, at the back. With a limit of
        // 0 the new line itself goes straight to the spares.
        spareLines.push_back(std::move(list.back()));
        list.pop_back();
    }
}

void Console::spareAll(Lines &list) {
    for (ConsoleLineInfo &line : list) {
        spareLines.push_back(std::move(line));
    }
    list.clear();
}

// The index is a start location, not a slot: if slot 3 starts at location 0, index 0 yields the
// name in slot 3. Without game settings, or with no slot starting there, the name is empty.
std::string Console::senderNameOf(int playerIndex) {
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    const GameSettings *settings = network != nullptr ? network->getGameSettings() : nullptr;
    if (settings == nullptr) {
        return std::string();
    }
    for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
        if (settings->getStartLocationIndex(slot) == playerIndex) {
            return settings->getNetworkPlayerName(slot);
        }
    }
    return std::string();
}

void Console::reportAddFailure(const char *function, int line, const std::exception &error) {
    const std::string message = std::string("In [") + __FILE__ + "::" + function + " " + std::to_string(line) +
                                "] error [" + error.what() + "]\n";
    SystemFlags::handleDebug(SystemFlags::debugError, "%s", message.c_str());
    throw talvor_runtime_error(message);
}

ConsoleLineInfo Console::getLineItem(int i) const {
    // A negative index has to be caught before the cast, which would turn it into a huge unsigned
    // one.
    if (i < 0 || i >= getLineCount()) {
        throw talvor_runtime_error("i >= Lines.size()");
    }
    return lines[static_cast<size_t>(i)];
}

ConsoleLineInfo Console::getStoredLineItem(int i) const {
    if (i < 0 || i >= getStoredLineCount()) {
        throw talvor_runtime_error("i >= storedLines.size()");
    }
    return storedLines[static_cast<size_t>(i)];
}

int Console::getMaxRows() const {
    if (topEdge <= 0 || lineHeight <= 0) return std::numeric_limits<int>::max();
    // With topEdge 600, yPos 20 and lineHeight 20 this gives 580 / 20 = 29 rows. An edge at 30
    // would give 10 / 20 = 0, which is raised to 1.
    return std::max(1, (topEdge - yPos) / lineHeight);
}

void Console::update() {
    timeElapsed += secondsPerTick;
    // The back is the oldest line, so no other is due before it. With a time-out of 20, a line
    // stamped 5 leaves on the first tick that takes the clock past 25; further lines that are due
    // leave on the following ticks.
    if (!lines.empty() && timeElapsed - timeout > lines.back().timeStamp) {
        spareLines.push_back(std::move(lines.back()));
        lines.pop_back();
    }
}

void Console::setFont(Shared::Graphics::Font2D *newFont) {
    font = newFont;
    fontName = newFont != nullptr ? newFont->getFontUniqueId() : std::string();
}

void Console::setFont3D(Shared::Graphics::Font3D *newFont) {
    font3D = newFont;
    font3DName = newFont != nullptr ? newFont->getFontUniqueId() : std::string();
}

void Console::resetFonts() {
    const CoreData &coreData = CoreData::getInstance();
    setFont(dynamic_cast<Shared::Graphics::Font2D *>(coreData.getConsoleFont()));
    setFont3D(dynamic_cast<Shared::Graphics::Font3D *>(coreData.getConsoleFont3D()));
}

void Console::fontChanged(std::string fontUniqueId, Shared::Graphics::Font *newFont) {
    // An empty id would equal the one setFont stores for a missing font, and so match a console
    // that has none.
    if (fontUniqueId.empty()) {
        return;
    }
    // The ids stay: a reload brings a font of the same id, or none while the
    // old one is being dropped.
    if (fontUniqueId == fontName) {
        // Assigned directly because setFont would erase the stored id when given null, and the
        // reloaded font would then no longer be recognised.
        font = dynamic_cast<Shared::Graphics::Font2D *>(newFont);
    } else if (fontUniqueId == font3DName) {
        font3D = dynamic_cast<Shared::Graphics::Font3D *>(newFont);
    }
}

}}  // namespace Zorvan::Game
