// The lobby chat of the internet game browser: the nick, the IRC thread
// shared by successive browsers, channel lines, the people list and the
// notices.
#include <chrono>
#include <cstdio>
#include <thread>

#include "facilities/game_util.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/texture2d.h"
#include "menu/browser/lobby_chat_relay.h"
#include "menu/browser/lobby_chat_text.h"
#include "menu/browser/menu_state_masterserver.h"
#include "platform/common/cache_manager.h"
#include "platform/posix/irc_thread.h"
#include "platform/posix/socket.h"
#include "sound/sound_renderer.h"
#include "util/readable_text.h"

namespace Zorvan { namespace Game {

using Shared::Platform::IRCThread;
using Shared::PlatformCommon::CacheManager;

namespace {

const char *const defaultIrcServer = "irc.libera.chat";
const char *const defaultIrcChannel = "#talvor-lobby";
const std::size_t maxChannelLineBytes = 8095;

IRCThread *&cachedIrcThread() {
    return CacheManager::getCachedItem<IRCThread *>(MenuStateMasterserver::ircCacheName);
}

void setCachedIrcThread(IRCThread *thread) {
    CacheManager::manageCachedItem<IRCThread *>(MenuStateMasterserver::ircCacheName, &thread,
                                                CacheManager::cacheItemSet);
}

}  // namespace

void MenuStateMasterserver::setUpChat() {
    const Config &config = Config::getInstance();
    chatPlayerName = config.getString("NetPlayerName", Shared::Platform::Socket::getHostName().c_str());
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    chatSenderNick = LobbyChatText::generatedNick(chatPlayerName, static_cast<int>(ticks % 999));
    ownChatNick = LobbyChatText::shortName(chatPlayerName);
    messageConsole.setStringToHighlight(ownChatNick);
    chatInput.init(&messageConsole, -1, true, chatSenderNick);
    chatInput.setXPos(0);
    chatInput.setYPos(messageConsole.getYPos() - 20);
    setNormalFonts();

    const std::string server = config.getString("IRCServer", "");
    const std::string channel = config.getString("IRCChannel", "");
    const std::string nick = config.getString("IRCNick", "");
    const std::string user = config.getString("IRCUsername", "");
    ircChannel = channel.empty() ? defaultIrcChannel : channel;
    // The password stays in these arguments: it is neither logged nor shown,
    // and the thread does not send it over the plain connection.
    chatConnectArgs = {server.empty() ? defaultIrcServer : server, nick.empty() ? chatSenderNick : nick, ircChannel,
                       user.empty() ? chatSenderNick : user,
                       LobbyChatText::identifyCommand(config.getString("IRCPassword", ""))};
}

void MenuStateMasterserver::connectChat() {
    IRCThread::globalCacheContainerName = ircCacheName;
    LobbyChatRelay &relay = LobbyChatRelay::instance();
    // Attached first: a kept thread that ends from here on tells this screen.
    relay.attach(this);
    if (adoptCachedThread()) return;
    // Not under the chat lock: a replaced thread that is ending holds the
    // relay while it waits for that lock.
    relay.watchNewThread();
    std::lock_guard<std::mutex> lock(chatMutex);
    chatClient = new IRCThread(chatConnectArgs, &relay);
    setCachedIrcThread(chatClient);
    chatClient->setThreadName("lobby_chat");
    chatClient->setPlayerName(chatPlayerName);
    chatClient->setVersionString(getGameVersion());
    chatClient->start();
}

bool MenuStateMasterserver::adoptCachedThread() {
    IRCThread *cached = cachedIrcThread();
    LobbyChatRelay &relay = LobbyChatRelay::instance();
    // One that ended is on its way out and deletes itself; it is not touched.
    if (cached == nullptr || relay.hasThreadEnded()) return false;
    if (cached->getPlayerName() != chatPlayerName) {
        // A thread made for another player name is not this player's.
        cached->leaveChannel();
        cached->signalQuit();
        setCachedIrcThread(nullptr);
        return false;
    }
    // The chat lock is taken while the relay holds back the thread's last
    // report: from then on the thread, ending, waits for this lock to tell
    // this screen, so it stays until the lock is let go. Checked apart from
    // taking it, the thread could end and go between the two.
    std::unique_lock<std::mutex> lock(chatMutex, std::defer_lock);
    if (!relay.whileThreadLasts([&lock] { lock.lock(); })) return false;
    chatClient = cached;
    chatClient->joinChannel();
    return true;
}

void MenuStateMasterserver::detachChat() {
    {
        std::lock_guard<std::mutex> lock(chatMutex);
        // Left while still attached: a thread that is ending waits for this
        // lock before it goes, so the thread is there for the call.
        if (chatClient != nullptr) chatClient->leaveChannel();
        chatClient = nullptr;
    }
    LobbyChatRelay::instance().detach(this);
}

void MenuStateMasterserver::handleIRCEvent(Shared::Platform::IRCEventKind kind, const char *origin,
                                           const char **params, unsigned int count) {
    if (kind == Shared::Platform::threadEnding) {
        std::lock_guard<std::mutex> lock(chatMutex);
        chatClient = nullptr;
        return;
    }
    if (kind == Shared::Platform::nickRefused) {
        std::lock_guard<std::mutex> lock(chatLinesMutex);
        arrivedChatLines.push_back(ChatLine{"", false, true});
        return;
    }
    if (kind != Shared::Platform::channelMessage) return;
    const std::string sender = origin != nullptr ? IRCThread::nickOfOrigin(origin) : "someone";
    const std::string said = count > 1 && params[1] != nullptr ? params[1] : "";
    // A channel's text is anyone's bytes: whole characters within the line's
    // room, control characters as spaces. IRC's colour and format codes are
    // not read (the digits behind a colour code stay as they came).
    const std::string line = Shared::Util::wholePrintableText(sender + ": " + said, maxChannelLineBytes);
    // Taken over by the main thread: the IRC thread holds its session while it
    // delivers, and must never wait for the screen.
    std::lock_guard<std::mutex> lock(chatLinesMutex);
    arrivedChatLines.push_back(ChatLine{line, false});
}

bool MenuStateMasterserver::chatLiveLocked() const {
    return chatClient != nullptr && chatClient->hasJoinedChannel() && chatClient->isConnected();
}

bool MenuStateMasterserver::isChatLive() const {
    std::lock_guard<std::mutex> lock(chatMutex);
    return chatLiveLocked();
}

void MenuStateMasterserver::updateChat() {
    {
        // Swapped with a kept queue: a queue made anew allocates even empty.
        std::lock_guard<std::mutex> lock(chatLinesMutex);
        takenChatLines.swap(arrivedChatLines);
    }
    for (const ChatLine &line : takenChatLines) {
        if (line.nickRefused) {
            messageConsole.addLine(text("IRCNickRefused"), false, -1, Console::white());
            continue;
        }
        if (ownChatNick.empty() || line.text.find(ownChatNick) != std::string::npos) {
            SoundRenderer::getInstance().playFx(CoreData::getInstance().getHighlightSound());
        }
        messageConsole.addLine(line.text, false, -1, Console::white());
    }
    takenChatLines.clear();
    std::lock_guard<std::mutex> lock(chatMutex);
    if (chatClient == nullptr) return;
    // Copied only when they changed: this runs every update step.
    const unsigned long version = chatClient->getNickListVersion();
    if (chatClient != shownNicksOf || version != shownNicksVersion) {
        shownNicksOf = chatClient;
        shownNicksVersion = version;
        const std::string nick = chatClient->getNick();
        if (!nick.empty() && nick != ownChatNick) {
            ownChatNick = nick;
            messageConsole.setStringToHighlight(ownChatNick);
        }
        const std::vector<std::string> nicks = chatClient->getNickList();
        if (nicks != shownNicks) rebuildPeopleButtons(nicks);
    }
    layOutPeopleButtons();
}

void MenuStateMasterserver::rebuildPeopleButtons(const std::vector<std::string> &nicks) {
    for (auto button = peopleButtons.rbegin(); button != peopleButtons.rend(); ++button) delete *button;
    peopleButtons.clear();
    CoreData &coreData = CoreData::getInstance();
    for (const std::string &nick : nicks) {
        auto *button = new GraphicButton("", "", false);
        button->init(peopleColumnX, firstPersonY, personButtonWidth, personButtonHeight);
        button->setFont(coreData.getDisplayFontSmall());
        button->setFont3D(coreData.getDisplayFontSmall3D());
        button->setText(nick);
        // Only other game players can be addressed.
        if (nick.rfind("QV_", 0) != 0 || nick == ownChatNick) {
            button->setEnabled(false);
            button->setEditable(false);
            button->setCustomTexture(coreData.getCustomTexture());
            button->setUseCustomTexture(true);
        }
        peopleButtons.push_back(button);
    }
    peopleScrollBar.setElementCount(static_cast<int>(peopleButtons.size()));
    shownNicks = nicks;
    chatInput.getCompletionList() = shownNicks;
}

void MenuStateMasterserver::layOutPeopleButtons() {
    const int start = peopleScrollBar.getVisibleStart();
    const int end = std::min(peopleScrollBar.getVisibleEnd(), static_cast<int>(peopleButtons.size()));
    for (int i = start; i < end; ++i) peopleButtons[i]->setY(firstPersonY - (i - start) * personRowHeight);
}

bool MenuStateMasterserver::clickPerson(int x, int y) {
    std::string nick;
    {
        std::lock_guard<std::mutex> lock(chatMutex);
        const int start = peopleScrollBar.getVisibleStart();
        const int end = std::min(peopleScrollBar.getVisibleEnd(), static_cast<int>(peopleButtons.size()));
        for (int i = start; i < end && nick.empty(); ++i) {
            if (peopleButtons[i]->getEnabled() && peopleButtons[i]->mouseClick(x, y)) nick = peopleButtons[i]->getText();
        }
    }
    if (nick.empty()) return false;
    if (chatInput.getEditEnabled()) {
        chatInput.addText(nick);
    } else {
        chatInput.switchOnEdit();
        chatInput.addText(nick + " ");
    }
    return true;
}

void MenuStateMasterserver::sendChatLine(const std::string &line) {
    std::lock_guard<std::mutex> lock(chatMutex);
    if (chatClient == nullptr) return;
    const std::string sendable = LobbyChatText::sendable(line);
    if (!sendable.empty()) chatClient->SendIRCCmdMessage(ircChannel, sendable);
}

void MenuStateMasterserver::sendChatNotice(const std::string &notice) {
    if (!isChatLive()) return;
    sendChatLine(notice);
    // So that the line leaves before the screen changes.
    std::this_thread::sleep_for(std::chrono::milliseconds(noticePauseMillis));
}

}}  // namespace Zorvan::Game
