#pragma once

#include <atomic>
#include <chrono>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_line.h"
#include "facilities/graphic_list_box.h"
#include "facilities/graphic_message_box.h"
#include "facilities/graphic_scroll_bar.h"
#include "game/console/chat_manager.h"
#include "game/console/console.h"
#include "menu/browser/master_server_fetch_task.h"
#include "menu/menu_state.h"
#include "platform/posix/irc_callback_interface.h"

namespace Shared { namespace Platform {
class IRCThread;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class ServerLine;

// The internet game browser: the games the master server lists, one row
// each, refreshed by hand or on a timer; joining a listed game, hosting a
// new one; the master server's announcement and this version's note; and
// the lobby chat over IRC with the people in the channel.
//
// Three threads meet here. The fetch task (MasterServerFetchTask) shares only
// its exchange with the screen. The IRC thread delivers channel lines into a
// queue of their own, so it never waits for the screen while it holds its
// session; the main thread moves them into the message area.
class MenuStateMasterserver : public MenuState, public Shared::Platform::IRCCallbackInterface {
public:
    using DisplayMessageFunction = int (*)(const char *text, bool exit);
    // How the screen shows an error of its fetch task; start-up sets it to
    // the program's message box. Without it the error is raised.
    static DisplayMessageFunction displayMessageCallback;

    static constexpr const char *containerTitle = "MasterServer";
    static constexpr const char *ircCacheName = "ircClientCache";
    static constexpr std::size_t maxRows = 1000;
    static constexpr int joinWaitMillis = 8000;
    static constexpr int noticePauseMillis = 30;
    // The chat's rows: its lines, wrapped, fill its area from the input line
    // up to the line under the buttons.
    static constexpr int chatRows = 21;

    MenuStateMasterserver(Program *program, MainMenu *mainMenu);
    ~MenuStateMasterserver() override;

    void mouseClick(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseDoubleClick(int, int, Shared::Platform::MouseButton) override {}
    void mouseUp(int x, int y, Shared::Platform::MouseButton button) override;
    void mouseMove(int x, int y, const void *mouseState) override;
    void render() override;
    void update() override;
    bool textInput(const std::string &text) override;
    void keyDown(SDL_KeyboardEvent key) override;
    void keyPress(SDL_KeyboardEvent key) override;
    void keyUp(SDL_KeyboardEvent key) override;
    bool isCapturingKeys() override;
    void reloadUI() override;

    void handleIRCEvent(Shared::Platform::IRCEventKind kind, const char *origin, const char **params,
                        unsigned int count) override;

    // Replaces every row by those of a game-list reply.
    void rebuildServerLines(const std::string &serverInfo);
    // Connects to a listed game; the greeting is then awaited frame by frame
    // (update), so the window keeps drawing. False when the connection
    // itself failed (the box says so).
    bool connectToServer(const std::string &address, int port, const std::string &gameTitle = "");
    // Stops the task, lets the IRC thread go and drops the rows. Safe twice.
    void cleanup();
    void showMessageBox(const std::string &text, const std::string &header, bool toggle);

    // ---- What the tests and the benchmark read ----
    const std::vector<ServerLine *> &getGameRows() const { return gameRows; }
    const GraphicLabel &getLabelTitle() const { return labelTitle; }
    const GraphicButton &getButtonRefresh() const { return buttonRefresh; }
    const GraphicButton &getButtonReturn() const { return buttonReturn; }
    const GraphicListBox &getListBoxAutoRefresh() const { return listBoxAutoRefresh; }
    const GraphicMessageBox &getMessageBox() const { return mainMessageBox; }
    const Console &getMessageConsole() const { return messageConsole; }
    const ChatManager &getChatInput() const { return chatInput; }
    const std::vector<GraphicButton *> &getPeopleButtons() const { return peopleButtons; }
    const GraphicLabel &getPeopleLabel() const { return ircOnlinePeopleLabel; }
    const GraphicLabel &getPeopleStatusLabel() const { return ircOnlinePeopleStatusLabel; }
    const std::vector<std::string> &getChatConnectArgs() const { return chatConnectArgs; }
    const std::string &getOwnChatNick() const { return ownChatNick; }
    int getAutoRefreshSeconds() const { return autoRefreshSeconds; }
    bool isWaitingForJoin() const { return joinWait.active; }
    int getListRequestsMade() const;
    bool isChatLive() const;

private:
    struct JoinWait {
        bool active = false;
        std::chrono::steady_clock::time_point started;
        std::string gameTitle;
    };
    struct ChatLine {
        std::string text;
        bool highlight = false;
        // The server refused every nick: told in the player's words, which
        // only the main thread reads.
        bool nickRefused = false;
    };

    void buildWidgets();
    void setNormalFonts();
    void setWidgetTexts();
    std::string titleText() const;
    void layOutButtons();
    void layOutRows();
    void takeFetchResults();
    void addNewsLines(const std::string &announcement, const std::string &versionNote);
    void addTextLine(const std::string &text, const Shared::Graphics::Vec3f &color, bool sound);
    void addMusicHintLine();
    void updateJoinWait();
    void endJoinWait(bool joined);
    void resetClientRole();
    void requestList();
    void playClickA();
    void playClickB();
    void leaveFor(const char *screenName, const std::string &notice, int returnTarget = -1);
    void toggleMusic();

    // The chat (menu_state_masterserver_chat.cpp).
    void setUpChat();
    void connectChat();
    // Takes over the IRC thread an earlier browser of this player kept.
    bool adoptCachedThread();
    void updateChat();
    void rebuildPeopleButtons(const std::vector<std::string> &nicks);
    void layOutPeopleButtons();
    bool clickPerson(int x, int y);
    void sendChatNotice(const std::string &notice);
    void sendChatLine(const std::string &line);
    void detachChat();
    bool chatLiveLocked() const;

    GraphicButton buttonRefresh;
    GraphicButton buttonReturn;
    GraphicButton buttonCreateGame;
    GraphicLabel labelAutoRefresh;
    GraphicListBox listBoxAutoRefresh;
    GraphicLabel labelTitle;
    GraphicLabel announcementLabel;
    GraphicLabel versionInfoLabel;
    GraphicLine separatorLines[3];
    GraphicLabel zorvanVersionLabel;
    GraphicLabel platformLabel;
    GraphicLabel serverTitleLabel;
    GraphicLabel countryLabel;
    GraphicLabel statusLabel;
    GraphicLabel techLabel;
    GraphicLabel mapLabel;
    GraphicLabel activeSlotsLabel;
    GraphicLabel selectButton;
    GraphicMessageBox mainMessageBox;
    GraphicLabel ircOnlinePeopleLabel;
    GraphicLabel ircOnlinePeopleStatusLabel;

    int autoRefreshSeconds = 20;
    std::chrono::steady_clock::time_point lastAutoRefresh;
    std::shared_ptr<MasterServerFetchTask::Exchange> fetch;
    Shared::PlatformCommon::SimpleTaskThread *listTaskThread = nullptr;
    bool gameFoundSoundPending = false;
    std::vector<ServerLine *> gameRows;
    int visibleRowCount = 8;
    int firstRowY = 680;
    int rowHeight = 25;
    GraphicScrollBar peopleScrollBar;
    GraphicScrollBar gameScrollBar;
    std::vector<GraphicButton *> peopleButtons;
    int visiblePeopleCount = 17;
    int firstPersonY = 390;
    int peopleColumnX = 830;
    int personRowHeight = 22;
    int personButtonHeight = 20;
    int personButtonWidth = 150;
    bool noMasterServerErrorLogged = false;
    std::string connectingText;
    JoinWait joinWait;

    // The chat. chatMutex guards chatClient, which the IRC thread clears as
    // it ends (and only then deletes itself); the main thread holds it around
    // every call on the thread. Channel lines arrive in arrivedChatLines.
    std::string ownChatNick;
    std::string chatSenderNick;
    std::vector<std::string> chatConnectArgs;
    std::string ircChannel;
    mutable std::mutex chatMutex;
    Shared::Platform::IRCThread *chatClient = nullptr;
    std::string chatPlayerName;
    std::mutex chatLinesMutex;
    std::deque<ChatLine> arrivedChatLines;
    // The lines the main thread took over, kept empty between its updates.
    std::deque<ChatLine> takenChatLines;
    std::vector<std::string> shownNicks;
    const Shared::Platform::IRCThread *shownNicksOf = nullptr;
    unsigned long shownNicksVersion = 0;
    Console messageConsole;
    ChatManager chatInput;
};

}}  // namespace Zorvan::Game
