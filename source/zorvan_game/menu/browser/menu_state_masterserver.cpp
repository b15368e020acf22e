/*
 * Runs the internet game browser: a list of games from the master server, a lobby chat beside it,
 * and the join of a chosen game. A task thread fills the shared exchange; update takes its results
 * over, turns list lines into rows and lays them out, and render draws them. A click on a row
 * connects, after which update waits step by step for the host's greeting and then changes the
 * screen. Leaving goes through leaveFor, which sends the chat notice, stops the task and detaches
 * the chat before the next screen is set.
 */
#include "menu/browser/menu_state_masterserver.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "facilities/game_util.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "main/program/program.h"
#include "menu/browser/lobby_chat_text.h"
#include "menu/browser/server_line.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "platform/posix/socket.h"
#include "sound/sound_renderer.h"
#include "util/error_reason.h"
#include "util/headless_mode.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Util::SystemFlags;

// While this is null, errors from the fetch task are thrown out of update instead of being shown.
MenuStateMasterserver::DisplayMessageFunction MenuStateMasterserver::displayMessageCallback = nullptr;

namespace {

// These follow "Off" in the list box and must stay in steps of ten: the seconds are computed as
// index * 10, not read from the text.
const char *const autoRefreshItems[] = {"10 s", "20 s", "30 s"};
const Vec3f white(1.0f, 1.0f, 1.0f);
const char *const dashLine = "---------------------------------------------";
// News is shown only if it starts with its prefix, which keeps transfer error texts and a web
// server's error pages off the console.
const char *const announcementPrefix = "Announcement from Masterserver:";
const char *const versionNotePrefix = "Version info:";

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

// Lines beyond the first of a text, not counting a break at its very start.
int extraLineBreaks(const std::string &text) {
    // Three lines, "a", "b" and "c", hold two breaks and give 1; a text with one break or none
    // gives 0.
    int breaks = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\n') ++breaks;
    }
    return breaks > 0 ? breaks - 1 : 0;
}

// Empty parts are kept because a field is known by its position: "a||b" gives "a", "" and "b". An
// empty text gives one empty part, so the result is never empty.
std::vector<std::string> splitKeepingEmpty(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Carriage returns count as blank, so the end of a reply with CRLF line ends makes no faulty row.
bool isBlank(const std::string &line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

// A text for the title, which holds one line.
std::string oneLine(std::string text) {
    for (char &c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return text;
}

}  // namespace

// Leaves the screen running: widgets built, the network manager in the client role, the fetch task
// started and the chat connecting. The first list needs no request here, since a new Exchange
// starts with listRequested set.
MenuStateMasterserver::MenuStateMasterserver(Program *program, MainMenu *mainMenu)
    : MenuState(program, mainMenu, "masterserver"),
      buttonRefresh(containerTitle, "buttonRefresh"),
      buttonReturn(containerTitle, "buttonReturn"),
      buttonCreateGame(containerTitle, "buttonCreateGame"),
      labelAutoRefresh(containerTitle, "labelAutoRefresh"),
      listBoxAutoRefresh(containerTitle, "listBoxAutoRefresh"),
      labelTitle(containerTitle, "labelTitle"),
      announcementLabel(containerTitle, "announcementLabel"),
      versionInfoLabel(containerTitle, "versionInfoLabel"),
      zorvanVersionLabel(containerTitle, "zorvanVersionLabel"),
      platformLabel(containerTitle, "platformLabel"),
      serverTitleLabel(containerTitle, "serverTitleLabel"),
      countryLabel(containerTitle, "countryLabel"),
      statusLabel(containerTitle, "statusLabel"),
      techLabel(containerTitle, "techLabel"),
      mapLabel(containerTitle, "mapLabel"),
      activeSlotsLabel(containerTitle, "activeSlotsLabel"),
      selectButton(containerTitle, "selectButton"),
      mainMessageBox(containerTitle, "mainMessageBox"),
      ircOnlinePeopleLabel(containerTitle, "ircOnlinePeopleLabel"),
      ircOnlinePeopleStatusLabel(containerTitle, "ircOnlinePeopleStatusLabel"),
      fetch(std::make_shared<MasterServerFetchTask::Exchange>()) {
    containerName = containerTitle;
    // Set before buildWidgets, which places the line under the chat 10 below this position, at 50.
    messageConsole.setYPos(60);
    messageConsole.setLineHeight(18);
    // The whole history is drawn: news and notices too, not chat alone.
    messageConsole.setOnlyChatMessagesInStoredLines(false);
    buildWidgets();
    // The first automatic refresh is counted from here, so it comes one full interval after the
    // screen opens.
    lastAutoRefresh = std::chrono::steady_clock::now();

    NetworkManager &networkManager = NetworkManager::getInstance();
    // Ends whatever role an earlier screen left behind, so that the client interface used for
    // joining starts fresh.
    networkManager.end();
    networkManager.init(nrClient);
    GraphicComponent::applyAllCustomProperties(containerName);
    // The chat's area: its rows over the input line, left of the people
    // list, so that a long line wraps under the buttons and the game list.
    messageConsole.setTopEdge(messageConsole.getYPos() + chatRows * messageConsole.getLineHeight());
    // Read from the separator that buildWidgets placed, so this has to come after it.
    messageConsole.setRightEdge(separatorLines[1].getX());

    setUpChat();
    listTaskThread = MasterServerFetchTask::start(fetch, MasterServerRequests::fromSettings(Config::getInstance()));
    connectChat();

    const Config &config = Config::getInstance();
    // A missing player name falls back to the host name and passes without a prompt; the prompt
    // appears only for the literal name "newbie".
    if (config.getString("NetPlayerName", Shared::Platform::Socket::getHostName().c_str()) == "newbie") {
        showMessageBox(text("PlayerNameNotSetPrompt"), text("PlayerNameNotSetTitle"), false);
    }
}

// After leaveFor, cleanup runs here a second time and finds no task thread, rows or people
// buttons. The client role is reset only if the screen goes in the middle of a join wait; after a
// successful join the wait is already over, and the connection is left for the lobby screen.
MenuStateMasterserver::~MenuStateMasterserver() {
    cleanup();
    if (joinWait.active) resetClientRole();
}

void MenuStateMasterserver::setNormalFonts() {
    CoreData &coreData = CoreData::getInstance();
    // A font of another type makes the cast yield null, and that null is passed on to the console
    // and the chat input.
    auto *font = dynamic_cast<Shared::Graphics::Font2D *>(coreData.getMenuFontNormal());
    auto *font3D = dynamic_cast<Shared::Graphics::Font3D *>(coreData.getMenuFontNormal3D());
    messageConsole.setFont(font);
    messageConsole.setFont3D(font3D);
    chatInput.setFont(font);
    chatInput.setFont3D(font3D);
}

// Gives every widget its place and text. Vertical positions grow upwards: list rows run down from
// firstRowY by subtracting rowHeight, and the headers sit 23 above the first row.
void MenuStateMasterserver::buildWidgets() {
    CoreData &coreData = CoreData::getInstance();
    peopleScrollBar.init(980, 0, false, 200, 20);
    peopleScrollBar.setLength(personRowHeight + firstPersonY);
    peopleScrollBar.setElementCount(0);
    peopleScrollBar.setVisibleSize(visiblePeopleCount);
    peopleScrollBar.setVisibleStart(0);
    // Depends on the scroll bar's width, so the bar must be initialised first. The separators and
    // the people labels are placed from this column.
    peopleColumnX = 1000 - personButtonWidth - peopleScrollBar.getW();

    // The bar starts at the lowest visible row and spans them all: with 10 rows of height 20 below
    // 600 it would start at 420 and be 200 long.
    gameScrollBar.init(980, firstRowY - (visibleRowCount - 1) * rowHeight, false, visibleRowCount * rowHeight, 20);
    gameScrollBar.setElementCount(0);
    gameScrollBar.setVisibleSize(visibleRowCount);
    gameScrollBar.setVisibleStart(0);

    separatorLines[0].init(0, personRowHeight + firstPersonY + rowHeight, 1000, 5);
    // Stands 5 left of the people column; its x is also the right edge of the chat text.
    separatorLines[1].init(peopleColumnX - 5, 0, 5, firstPersonY + 2 * personRowHeight);
    separatorLines[1].setHorizontal(false);
    separatorLines[2].init(0, messageConsole.getYPos() - 10, peopleColumnX, 5);

    mainMessageBox.init(text("Ok"));
    mainMessageBox.setEnabled(false);

    for (GraphicLabel *label : {&announcementLabel, &versionInfoLabel}) {
        label->init(10, label == &announcementLabel ? 730 : 680, 70, 20, false, white, false);
        label->setFont(coreData.getMenuFontBig());
        label->setFont3D(coreData.getMenuFontBig3D());
        label->setText("");
    }
    labelTitle.init(410, firstRowY + 45);
    labelTitle.setFont(coreData.getMenuFontBig());
    labelTitle.setFont3D(coreData.getMenuFontBig3D());

    const int headerY = firstRowY + 23;
    const std::pair<GraphicLabel *, int> headers[] = {
        {&zorvanVersionLabel, 5}, {&platformLabel, 100}, {&serverTitleLabel, 205},
        {&countryLabel, 365},     {&statusLabel, 780},   {&techLabel, 435},
        {&mapLabel, 600},         {&activeSlotsLabel, 695}, {&selectButton, 900}};
    for (const auto &header : headers) header.first->init(header.second, headerY, 70, 20, false, white, false);

    // The y values of these buttons and of the refresh list box hold only until the first update,
    // when layOutButtons sets them from the row count.
    buttonReturn.init(50, 230, 150, 22);
    buttonCreateGame.init(275, 230, 150, 22);
    buttonRefresh.init(500, 230, 150, 22);
    labelAutoRefresh.init(750, 260);
    listBoxAutoRefresh.init(750, 230, 140, 22);
    std::vector<std::string> items{text("Off")};
    items.insert(items.end(), std::begin(autoRefreshItems), std::end(autoRefreshItems));
    listBoxAutoRefresh.setItems(items);
    // Index 2 is "20 s", because "Off" takes index 0; the next line turns it into 20 seconds.
    listBoxAutoRefresh.setSelectedItemIndex(2);
    autoRefreshSeconds = listBoxAutoRefresh.getSelectedItemIndex() * 10;

    ircOnlinePeopleLabel.init(peopleColumnX, firstPersonY + personRowHeight);
    ircOnlinePeopleStatusLabel.init(peopleColumnX, firstPersonY + 2);
    setWidgetTexts();
}

// Gives the normal title of the list. rebuildServerLines uses it as well, to take an error text
// off the title again.
std::string MenuStateMasterserver::titleText() const {
    const std::string title = text("AvailableServers");
    if (!Config::getInstance().getString("Masterserver", "").empty()) return title;
    // Nothing is asked for without one: the player reads why no game shows.
    return "*** " + title + " - " +
           CheckedTextFormat::formatLanguageText(Lang::getInstance(), "NoMasterServerSet", "",
                                                 "no master server is set (Masterserver)", {});
}

// Looks up all translated texts in one place, so that reloadUI can repeat it after the widgets
// exist.
void MenuStateMasterserver::setWidgetTexts() {
    labelTitle.setText(titleText());
    const std::pair<GraphicLabel *, const char *> keyed[] = {
        {&zorvanVersionLabel, "QVVersion"}, {&platformLabel, "QVPlatform"},  {&serverTitleLabel, "QVGameTitle"},
        {&countryLabel, "QVGameCountry"},   {&statusLabel, "QVGameStatus"},  {&techLabel, "TechTree"},
        {&mapLabel, "Map"},                 {&activeSlotsLabel, "QVGameSlots"}, {&selectButton, "QVJoinGameSlots"},
        {&labelAutoRefresh, "AutoRefreshRate"}, {&ircOnlinePeopleLabel, "IRCPeopleOnline"}};
    for (const auto &label : keyed) label.first->setText(text(label.second));
    buttonRefresh.setText(text("RefreshList"));
    buttonReturn.setText(text("Return"));
    buttonCreateGame.setText(text("HostGame"));
    // Drawn every frame while the chat is not live: looked up once.
    connectingText = text("Connecting");
}

// ---- Leaving ----

void MenuStateMasterserver::cleanup() {
    // Null on a second call, which makes calling cleanup from both leaveFor and the destructor
    // harmless for the task.
    if (listTaskThread != nullptr) {
        {
            std::lock_guard<std::mutex> lock(fetch->mutex);
            fetch->listRequested = false;
            // Set before cancel: when the cancelled transfer returns, the task finds the screen
            // gone and drops the result instead of reporting an error.
            fetch->quit = true;
        }
        // Atomic and set outside the mutex, because the transfer watches it while the task holds
        // no lock.
        fetch->cancel = true;
        Shared::PlatformCommon::SimpleTaskThread *thread = listTaskThread;
        listTaskThread = nullptr;
        thread->signalQuit();
        // Only a thread that has stopped running is deleted here. Otherwise it is left to end by
        // itself, so that leaving the screen does not wait for the network.
        if (thread->canShutdown(true) && !thread->getRunningStatus()) {
            delete thread;
        } else {
            // A request in flight ends at once on the cancel flag; the thread
            // then goes by itself.
            thread->setDeleteSelf(true);
            Shared::Platform::Thread::deleteWhenFinished(thread);
        }
    }
    // The rows are owned through plain pointers and go in reverse order of creation; clearing the
    // vector keeps a second cleanup from deleting them again.
    for (auto row = gameRows.rbegin(); row != gameRows.rend(); ++row) delete *row;
    gameRows.clear();
    for (auto button = peopleButtons.rbegin(); button != peopleButtons.rend(); ++button) delete *button;
    peopleButtons.clear();
    detachChat();
}

// The order matters: the notice needs the chat that cleanup detaches, and cleanup must run before
// the menu gets its new screen. Callers should do no further work on this screen afterwards.
void MenuStateMasterserver::leaveFor(const char *screenName, const std::string &notice, int) {
    sendChatNotice(notice);
    cleanup();
    mainMenu->setState(makeMenuScreen(screenName, program, mainMenu));
}

void MenuStateMasterserver::showMessageBox(const std::string &message, const std::string &header, bool toggle) {
    MenuState::showMessageBox(mainMessageBox, message, header, toggle);
}

// ---- The list ----

void MenuStateMasterserver::requestList() {
    std::lock_guard<std::mutex> lock(fetch->mutex);
    // Only a flag, which the task looks at about every 100 ms: several calls before it looks lead
    // to one request.
    fetch->listRequested = true;
}

int MenuStateMasterserver::getListRequestsMade() const {
    // The task's thread increments the counter, so even this read takes the mutex.
    std::lock_guard<std::mutex> lock(fetch->mutex);
    return fetch->listRequestsMade;
}

// Replaces all rows by those of a reply, one game per line. Lines that are blank, short,
// unreadable or without a usable port are skipped one by one, so the rest still show. An empty
// reply just clears the list.
void MenuStateMasterserver::rebuildServerLines(const std::string &serverInfo) {
    const std::size_t rowsBefore = gameRows.size();
    for (auto row = gameRows.rbegin(); row != gameRows.rend(); ++row) delete *row;
    gameRows.clear();
    if (!serverInfo.empty()) {
        const std::vector<std::string> lines = splitKeepingEmpty(serverInfo, '\n');
        std::size_t dropped = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string &line = lines[i];
            if (isBlank(line)) continue;
            const std::vector<std::string> fields = splitKeepingEmpty(line, '|');
            if (SystemFlags::VERBOSE_MODE_ENABLED) {
                std::printf("Line %zu has %zu fields (at least %zu)\n", i, fields.size(),
                            ListedServerEntry::fieldCount);
            }
            if (fields.size() < ListedServerEntry::fieldCount) {
                // The offending line alone, on one line: the whole reply
                // would run over the screen, and goes to the log.
                labelTitle.setText("*** " + text("AvailableServers") + "[" + std::to_string(fields.size()) +
                                   "][" + std::to_string(ListedServerEntry::fieldCount) + "] [" +
                                   oneLine(line) + "]");
                // The whole reply is logged once and the flag then holds back repeats, as a
                // refresh every few seconds would fill the log with copies.
                if (!noMasterServerErrorLogged) {
                    noMasterServerErrorLogged = true;
                    SystemFlags::handleDebug(SystemFlags::debugError,
                                             "In [%s::%s Line: %d] error, no masterserver defined! [%s]\n",
                                             __FILE__, __FUNCTION__, __LINE__, serverInfo.c_str());
                }
                continue;
            }
            // Takes an earlier error off the title. The title is set again for each line, so the
            // last line that is not blank decides whether it shows an error.
            labelTitle.setText(titleText());
            ListedServerEntry entry;
            try {
                entry = ListedServerEntry::fromFields(fields);
            } catch (const std::exception &error) {
                // One game that lists itself wrongly hides no other.
                SystemFlags::handleDebug(SystemFlags::debugError,
                                         "In [%s::%s Line: %d] game list row %zu skipped: [%s]\n", __FILE__,
                                         __FUNCTION__, __LINE__, i, oneLine(Shared::Util::errorReason(error)).c_str());
                continue;
            }
            // A row nobody can connect to is no row.
            if (!entry.hasUsablePort()) continue;
            // The cap counts rows made, not lines read. Games past it are only counted, and
            // reported in a single log entry after the loop.
            if (gameRows.size() >= maxRows) {
                ++dropped;
                continue;
            }
            // The number passed is the line's index in the reply, so skipped lines leave gaps in
            // it. The y is the same for every row until layOutRows spreads them out.
            gameRows.push_back(
                new ServerLine(entry, static_cast<int>(i), firstRowY, rowHeight, containerName));
        }
        if (dropped > 0) {
            SystemFlags::handleDebug(SystemFlags::debugError,
                                     "In [%s::%s Line: %d] the game list holds more than %zu games; %zu left out\n",
                                     __FILE__, __FUNCTION__, __LINE__, maxRows, dropped);
        }
    }
    // Only growth sounds: going from 3 rows to 4 does, replacing 4 games by 4 others does not.
    // update plays the sound, since this method only sets the flag.
    if (gameRows.size() > rowsBefore) gameFoundSoundPending = true;
    gameScrollBar.setElementCount(static_cast<int>(gameRows.size()));
    layOutRows();
}

void MenuStateMasterserver::layOutRows() {
    // The visible range is taken from the bar, so its element count must be right first.
    gameScrollBar.setElementCount(static_cast<int>(gameRows.size()));
    const int start = gameScrollBar.getVisibleStart();
    const int end = std::min(gameScrollBar.getVisibleEnd(), static_cast<int>(gameRows.size()));
    // The first visible row sits at firstRowY whatever its index: scrolled to 3, row 3 is at the
    // top and row 5 two row heights below. Rows outside the range keep an old y, which is why
    // drawing and mouse handling use this same range.
    for (int i = start; i < end; ++i) gameRows[i]->setY(firstRowY - (i - start) * rowHeight);
}

void MenuStateMasterserver::layOutButtons() {
    // One row height below the last visible row. The buttons go 30 under it, and the refresh label
    // stays at it, above its list box.
    const int y0 = firstRowY - rowHeight * visibleRowCount;
    for (GraphicComponent *widget : std::initializer_list<GraphicComponent *>{
             &buttonReturn, &buttonCreateGame, &buttonRefresh, &listBoxAutoRefresh}) {
        widget->setY(y0 - 30);
    }
    labelAutoRefresh.setY(y0);
}

// ---- The update step ----

void MenuStateMasterserver::update() {
    // A join wait is served first, because it can end this screen.
    if (joinWait.active) {
        updateJoinWait();
        // After a successful join another screen is current and this one has been cleaned up, so
        // the rest of the step must not run. After a failed join this screen is still current and
        // the step goes on.
        if (!joinWait.active && mainMenu->getCurrentScreen() != this) return;
    }
    const auto now = std::chrono::steady_clock::now();
    // 0 stands for "Off". The steady clock keeps the interval right when the system time is
    // changed. A click on the refresh button does not restart the interval.
    if (autoRefreshSeconds != 0 && now - lastAutoRefresh >= std::chrono::seconds(autoRefreshSeconds)) {
        requestList();
        lastAutoRefresh = now;
    }
    layOutButtons();
    if (gameFoundSoundPending) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getAttentionSound());
        // The setting is divided by 100, so 80 gives a volume of 0.8.
        CoreData::getInstance().getMenuMusic()->setVolume(
            static_cast<float>(Config::getInstance().getInt("SoundVolumeMusic")) / 100.0f);
        gameFoundSoundPending = false;
    }
    chatInput.updateNetwork();
    messageConsole.update();
    updateChat();
    // May throw if the task left an error and no message callback is set; the other parts of the
    // step are done by then.
    takeFetchResults();
}

// Moves the task's results out of the exchange and acts on them. The mutex is held only for the
// swaps, so the task is not kept waiting while rows are built or texts are looked up.
void MenuStateMasterserver::takeFetchResults() {
    bool replyWaiting = false;
    bool newsWaiting = false;
    std::string reply;
    std::string listFailure;
    std::string announcement;
    std::string versionNote;
    std::string errorText;
    {
        std::lock_guard<std::mutex> lock(fetch->mutex);
        // Swapping with false and with empty strings takes a result and resets it at once, so each
        // one is handled a single time.
        std::swap(replyWaiting, fetch->listReplyWaiting);
        std::swap(newsWaiting, fetch->newsWaiting);
        reply.swap(fetch->listReply);
        listFailure.swap(fetch->listFailure);
        announcement.swap(fetch->announcement);
        versionNote.swap(fetch->versionNote);
        errorText.swap(fetch->taskErrorText);
    }
    if (newsWaiting) addNewsLines(announcement, versionNote);
    if (replyWaiting) rebuildServerLines(reply);
    // With a failure the reply is empty, so the rebuild above has removed the rows; the title now
    // tells why, for example with "(HTTP 404)" at its end.
    if (replyWaiting && !listFailure.empty()) {
        labelTitle.setText("*** " + text("AvailableServers") + ": " + text("GameListUnreadable") + " (" + listFailure +
                           ")");
    }
    // Done in every step, not just after a new list, because the scroll bar may have moved since
    // the last one.
    layOutRows();
    if (!errorText.empty()) {
        // Without a callback the error leaves update as an exception for the caller to handle.
        if (displayMessageCallback == nullptr) throw Shared::Platform::talvor_runtime_error(errorText);
        displayMessageCallback(errorText.c_str(), false);
    }
}

void MenuStateMasterserver::addTextLine(const std::string &line, const Vec3f &color, bool sound) {
    messageConsole.addLine(line, sound, -1, color);
}

// Adds both news texts to the chat console in their own colours. The dashed line follows each item
// even if its text was left out, and the music hint comes last.
void MenuStateMasterserver::addNewsLines(const std::string &announcement, const std::string &versionNote) {
    const std::pair<const std::string *, std::pair<const char *, Vec3f>> items[] = {
        {&announcement, {announcementPrefix, Vec3f(1.0f, 1.0f, 0.0f)}},
        {&versionNote, {versionNotePrefix, Vec3f(1.0f, 0.0f, 0.0f)}}};
    for (const auto &item : items) {
        const std::string &news = *item.first;
        if (startsWith(news, item.second.first)) {
            addTextLine(news, item.second.second, true);
            // Adds an empty line for each extra break: a text with three breaks after its first
            // character gets two.
            for (int i = extraLineBreaks(news); i > 0; --i) addTextLine("", white, false);
        }
        addTextLine(dashLine, white, false);
    }
    try {
        addMusicHintLine();
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        // The bare throw passes the original exception on with its type intact.
        if (displayMessageCallback == nullptr) throw;
        displayMessageCallback(Shared::Util::errorReason(error).c_str(), false);
    }
}

void MenuStateMasterserver::addMusicHintLine() { addTextLine(musicHintLine(), white, false); }

// ---- Joining a listed game ----

void MenuStateMasterserver::resetClientRole() {
    NetworkManager &networkManager = NetworkManager::getInstance();
    networkManager.end();
    networkManager.init(nrClient);
}

// Opens the connection to a listed game and starts the wait for its greeting. True means only that
// the connection stands; whether the join succeeds is settled later in updateJoinWait.
bool MenuStateMasterserver::connectToServer(const std::string &address, int port, const std::string &gameTitle) {
    ClientInterface *client = NetworkManager::getInstance().getClientInterface();
    try {
        // An exception here is only logged: the isConnected test below decides, so a throw and a
        // quiet failure end in the same message box.
        client->connect(Shared::Platform::IpAddress(address), port);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] connect: %s\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
    }
    if (!client->isConnected()) {
        resetClientRole();
        showMessageBox(text("CouldNotConnect"), text("ConnectionFailed"), false);
        return false;
    }
    // The host's greeting is awaited step by step: the window keeps drawing
    // and Return gives up the wait.
    joinWait.active = true;
    // updateJoinWait measures joinWaitMillis from this moment, so the time spent connecting does
    // not count.
    joinWait.started = std::chrono::steady_clock::now();
    joinWait.gameTitle = gameTitle;
    addTextLine(text("Connecting") + " " + address + ":" + std::to_string(port), white, false);
    return true;
}

// One step of the wait, run from update. It drives the client's lobby exchange until the reply to
// the host's greeting is sent, and ends the wait on success, on a lost connection or when the time
// is up.
void MenuStateMasterserver::updateJoinWait() {
    ClientInterface *client = NetworkManager::getInstance().getClientInterface();
    if (client->isConnected() && !client->getIntroReplySent()) {
        try {
            // An exception is logged and does not end the wait by itself; the connection state
            // tested below does.
            client->updateLobby();
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE__, __FUNCTION__,
                                     __LINE__, error.what());
        }
    }
    // Success is tested before the time limit, so a greeting answered in the very step in which
    // the time runs out still joins.
    if (client->isConnected() && client->getIntroReplySent()) {
        endJoinWait(true);
    } else if (!client->isConnected() ||
               std::chrono::steady_clock::now() - joinWait.started >= std::chrono::milliseconds(joinWaitMillis)) {
        endJoinWait(false);
    }
}

void MenuStateMasterserver::endJoinWait(bool joined) {
    // Cleared before leaving: the destructor resets the client role during an active wait, which
    // would cut the connection the lobby screen is about to use.
    joinWait.active = false;
    if (!joined) {
        // A host that never greets is left; the next join starts afresh.
        resetClientRole();
        addTextLine(text("CouldNotConnect"), white, false);
        return;
    }
    // The client role is left untouched on this path, because the next screen goes on with the
    // same connection.
    playClickB();
    leaveFor("internet-lobby", LobbyChatText::joinNotice(joinWait.gameTitle));
}

// ---- Input ----

void MenuStateMasterserver::playClickA() { SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA()); }

void MenuStateMasterserver::playClickB() { SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundB()); }

void MenuStateMasterserver::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    // While the message box is open it takes every click, and nothing beneath it reacts.
    if (mainMessageBox.getEnabled()) {
        int button = -1;
        if (mainMessageBox.mouseClick(x, y, button)) {
            playClickA();
            // Index 0 is the Ok button; other clicks leave the box open.
            if (button == 0) mainMessageBox.setEnabled(false);
        }
        return;
    }
    // During a join wait all clicks are ignored; the way out is the Return key, handled in
    // keyDown.
    if (joinWait.active) return;
    // The test stops at the first bar that takes the click, and no later widget in the chain sees
    // it.
    if (peopleScrollBar.mouseClick(x, y) || gameScrollBar.mouseClick(x, y)) {
        playClickA();
    } else if (buttonRefresh.mouseClick(x, y)) {
        playClickB();
        requestList();
    } else if (buttonReturn.mouseClick(x, y)) {
        playClickA();
        leaveFor("new-game", LobbyChatText::leaveNotice());
    } else if (buttonCreateGame.mouseClick(x, y)) {
        playClickB();
        {
            std::lock_guard<std::mutex> lock(fetch->mutex);
            // Withdraws a refresh that is still pending, so the task starts no new list request
            // while this screen is being left.
            fetch->listRequested = false;
        }
        leaveFor("internet-host", LobbyChatText::hostNotice());
    } else if (listBoxAutoRefresh.mouseClick(x, y, "")) {
        playClickA();
        autoRefreshSeconds = listBoxAutoRefresh.getSelectedItemIndex() * 10;
    } else {
        const int start = gameScrollBar.getVisibleStart();
        const int end = std::min(gameScrollBar.getVisibleEnd(), static_cast<int>(gameRows.size()));
        for (int i = start; i < end; ++i) {
            if (!gameRows[i]->buttonMouseClick(x, y)) continue;
            playClickB();
            // A copy of the row's data, so the values for the connection do not depend on the row
            // living on.
            const ListedServerEntry entry = gameRows[i]->getEntry();
            connectToServer(entry.ipAddress, entry.externalConnectPort, entry.serverTitle);
            return;
        }
        // Reached only if no widget or visible row took the click.
        clickPerson(x, y);
    }
}

// Both bars hear of the release wherever the pointer is, since a drag may end outside the bar it
// began on.
void MenuStateMasterserver::mouseUp(int x, int y, Shared::Platform::MouseButton button) {
    if (button != Shared::Platform::mbLeft) return;
    peopleScrollBar.mouseUp(x, y);
    gameScrollBar.mouseUp(x, y);
}

void MenuStateMasterserver::mouseMove(int x, int y, const void *mouseState) {
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    buttonRefresh.mouseMove(x, y);
    buttonReturn.mouseMove(x, y);
    buttonCreateGame.mouseMove(x, y);
    // A null mouse state counts as the button not being held, so the bars then get plain moves.
    const bool leftHeld =
        mouseState != nullptr &&
        static_cast<const Shared::Platform::MouseState *>(mouseState)->get(Shared::Platform::mbLeft);
    for (GraphicScrollBar *bar : {&peopleScrollBar, &gameScrollBar}) {
        if (leftHeld) {
            bar->mouseDrag(x, y);
        } else {
            bar->mouseMove(x, y);
        }
    }
    listBoxAutoRefresh.mouseMove(x, y);
    const int start = gameScrollBar.getVisibleStart();
    const int end = std::min(gameScrollBar.getVisibleEnd(), static_cast<int>(gameRows.size()));
    for (int i = start; i < end; ++i) gameRows[i]->buttonMouseMove(x, y);
    // peopleButtons is read under chatMutex, here and in render. The lock is taken after the game
    // rows, which do not need it.
    std::lock_guard<std::mutex> lock(chatMutex);
    const int peopleStart = peopleScrollBar.getVisibleStart();
    const int peopleEnd = std::min(peopleScrollBar.getVisibleEnd(), static_cast<int>(peopleButtons.size()));
    for (int i = peopleStart; i < peopleEnd; ++i) {
        if (peopleButtons[i]->getEnabled()) peopleButtons[i]->mouseMove(x, y);
    }
}

bool MenuStateMasterserver::textInput(const std::string &typed) {
    // False tells the caller that the text was not used; without a live chat there is no line to
    // type into.
    if (!isChatLive()) return false;
    return chatInput.textInput(typed);
}

bool MenuStateMasterserver::isCapturingKeys() { return chatInput.getEditEnabled(); }

// Handles a key in a fixed order: a join wait first, then the chat line, then the bound keys.
void MenuStateMasterserver::keyDown(SDL_KeyboardEvent key) {
    // Return counts as plain without Ctrl, Alt or Shift; lock keys such as Num Lock do not matter.
    const bool plainReturn = key.keysym.sym == SDLK_RETURN && (key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) == 0;
    if (joinWait.active) {
        // Return gives up waiting for a host that does not greet.
        if (plainReturn) endJoinWait(false);
        return;
    }
    if (isChatLive()) {
        if (chatInput.getEditEnabled() && plainReturn && !chatInput.getText().empty()) {
            // The line goes to the channel, not to a game: the chat line
            // shows it and stays open for the next.
            sendChatLine(chatInput.getText());
            // Added by hand, because an IRC server does not send a channel message back to its
            // sender.
            messageConsole.addLine(chatInput.getText(), false, chatSenderNick, Console::white());
            // Comes last, because sending and showing the line both read the text from the input.
            chatInput.deleteText(chatInput.getCharacterCount(), true);
        } else {
            chatInput.keyDown(key);
        }
    }
    // An open chat line keeps the bound keys from acting, or typing their letters would switch the
    // music or save the layout.
    if (chatInput.getEditEnabled()) return;
    if (isBoundKey("ToggleMusic", key)) {
        toggleMusic();
    } else if (isBoundKey("SaveGUILayout", key)) {
        // Saved under the container name from which the constructor applies the custom properties,
        // so the layout returns when the screen is opened again.
        const bool saved = GraphicComponent::saveAllCustomProperties(containerName);
        addTextLine(text("GUILayoutSaved") + " [" + (saved ? text("Yes") : text("No")) + "]", white, false);
    }
}

void MenuStateMasterserver::keyPress(SDL_KeyboardEvent key) {
    if (isChatLive()) chatInput.keyPress(key);
}

void MenuStateMasterserver::keyUp(SDL_KeyboardEvent key) {
    if (isChatLive()) chatInput.keyUp(key);
}

void MenuStateMasterserver::toggleMusic() {
    const std::string line = toggleMenuMusic();
    // An empty line means there is nothing to report, and the console gets no blank entry.
    if (!line.empty()) addTextLine(line, white, false);
}

// ---- Drawing ----

void MenuStateMasterserver::render() {
    // Returns before the renderer is asked for, as there is no window to draw into.
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    // The message box replaces the whole screen instead of being drawn over it.
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else {
        const Vec4f green(0.0f, 1.0f, 0.0f, 1.0f);
        const Vec4f yellow(1.0f, 1.0f, 0.0f, 1.0f);
        const Vec4f cyan(0.0f, 1.0f, 1.0f, 1.0f);
        const Vec4f red(1.0f, 0.0f, 0.0f, 1.0f);
        renderer.renderLabel(&labelTitle, &green);
        renderer.renderLabel(&announcementLabel, &yellow);
        renderer.renderLabelWithBackground(&versionInfoLabel);
        for (const GraphicLabel *header : {&zorvanVersionLabel, &platformLabel, &serverTitleLabel, &countryLabel,
                                           &statusLabel, &techLabel, &mapLabel, &activeSlotsLabel, &selectButton}) {
            renderer.renderLabel(header, &cyan);
        }
        // Asked once per frame, so the status label and the chat input below agree even if the
        // connection changes in between.
        const bool live = isChatLive();
        if (!live) {
            // The text is set only when it differs, which spares the label a change in every
            // frame.
            if (ircOnlinePeopleStatusLabel.getText() != connectingText) {
                ircOnlinePeopleStatusLabel.setText(connectingText);
            }
            renderer.renderLabel(&ircOnlinePeopleLabel, &red);
            renderer.renderLabel(&ircOnlinePeopleStatusLabel, &red);
        } else {
            if (!ircOnlinePeopleStatusLabel.getText().empty()) ircOnlinePeopleStatusLabel.setText("");
            renderer.renderLabel(&ircOnlinePeopleLabel, &green);
        }
        const int start = gameScrollBar.getVisibleStart();
        const int end = std::min(gameScrollBar.getVisibleEnd(), static_cast<int>(gameRows.size()));
        for (int i = start; i < end; ++i) gameRows[i]->render();
        renderer.renderScrollBar(&gameScrollBar);
        for (const GraphicLine &line : separatorLines) renderer.renderLine(&line);
        renderer.renderButton(&buttonRefresh);
        renderer.renderButton(&buttonReturn);
        renderer.renderLabelWithBackground(&labelAutoRefresh);
        renderer.renderButton(&buttonCreateGame);
        renderer.renderListBox(&listBoxAutoRefresh);
        {
            // Locked just for the people buttons, so the chat is not held up while the rest is
            // drawn.
            std::lock_guard<std::mutex> lock(chatMutex);
            const int peopleStart = peopleScrollBar.getVisibleStart();
            const int peopleEnd =
                std::min(peopleScrollBar.getVisibleEnd(), static_cast<int>(peopleButtons.size()));
            for (int i = peopleStart; i < peopleEnd; ++i) renderer.renderButton(peopleButtons[i]);
        }
        renderer.renderScrollBar(&peopleScrollBar);
        if (live) renderer.renderChatManager(&chatInput);
        // chatRows also set the console's top edge in the constructor, so the rows drawn fit the
        // area laid out for them.
        renderer.renderConsole(&messageConsole, Renderer::consoleStoredLines, chatRows);
    }
    // Drawn last and in both cases, so the program's own message box lies on top.
    if (program != nullptr) program->renderProgramMessageBox();
}

// Fetches fonts and texts anew and keeps the rows, the chat history and the selected refresh rate
// as they are.
void MenuStateMasterserver::reloadUI() {
    console.resetFonts();
    CoreData &coreData = CoreData::getInstance();
    setNormalFonts();
    mainMessageBox.init(text("Ok"));
    for (GraphicLabel *label : {&announcementLabel, &versionInfoLabel, &labelTitle}) {
        label->setFont(coreData.getMenuFontBig());
        label->setFont3D(coreData.getMenuFontBig3D());
    }
    // Sets the title from titleText as well, so an error shown there goes until a later reply
    // brings one again.
    setWidgetTexts();
    for (ServerLine *row : gameRows) row->reloadUI();
    GraphicComponent::reloadFontsForRegisteredComponents(containerName);
}

}}  // namespace Zorvan::Game
