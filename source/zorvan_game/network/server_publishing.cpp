/*
 * Announces a hosted match to the master server and, on a headless server, writes a status log and
 * answers status connections. A task thread calls simpleTask(), which holds
 * masterServerThreadMutex for its whole run and lets publish() through at most once per period;
 * publish() turns the pairs from announcement() and statistics() into two requests over one HTTP
 * handle. The match hands its statistics over through setGameStats(), and the task reads that copy
 * under gameStatsMutex. At the end finish() must stop the thread before its last run, because the
 * missing thread is what makes the announcement say that the game is over.
 */
#include "network/server_publishing.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/stats.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/server_interface.h"
#include "network/session_key.h"
#include "platform/common/chrono.h"
#include "platform/posix/server_socket.h"
#include "platform/sdl/mutex.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "xml/xml_node.h"

using Shared::Platform::Mutex;
using Shared::Platform::MutexLocker;
using Shared::Platform::Socket;
using Shared::PlatformCommon::BaseThread;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Bounds the loops over the server's slots and sizes the arrays of per-player settings in
// statistics().
const int slotCount = GameConstants::maxPlayers;
const std::string reportRule(41, '=');
// The longest that stopTaskThread() waits, in steps of 10 ms, before it gives up on the thread.
const int64_t taskStopWaitMillis = 15000;

std::string flag(bool value) { return value ? "1" : "0"; }

std::string localTimeText(int64_t seconds) {
    const std::tm parts = Shared::PlatformCommon::localTime(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string twoDecimals(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// One faction with a victory is enough for the match to count as decided.
bool anyVictory(const Stats &stats) {
    for (int faction = 0; faction < stats.getFactionCount(); ++faction) {
        if (stats.getVictory(faction)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Static because it speaks for the whole process, and atomic because task threads read it while
// another thread may set it.
std::atomic<bool> ServerPublishing::requestsRefused{false};

// No thread is started here; until startTaskThread() is called, hasTaskThread() is false and an
// announcement would report the game as over.
ServerPublishing::ServerPublishing(ServerInterface &server)
    : server(server),
      masterServerThreadMutex(new Mutex(CODE_AT_LINE)),
      clockMutex(new Mutex(CODE_AT_LINE)),
      clock([] { return Shared::PlatformCommon::currentTime(); }),
      gameStatsMutex(new Mutex(CODE_AT_LINE)) {}

// The thread goes first, since its runs lock the mutexes deleted after it.
ServerPublishing::~ServerPublishing() {
    stopTaskThread();
    delete gameStatsMutex;
    delete clockMutex;
    delete masterServerThreadMutex;
}

// ---- The task ----

void ServerPublishing::startTaskThread() {
    // Held from the test to the start, so two callers cannot both find no thread and create one
    // each. A first run needs the same mutex and therefore waits until taskThread is set.
    MutexLocker lock(masterServerThreadMutex, CODE_AT_LINE);
    if (taskThread != nullptr) {
        return;
    }
    taskThread = new SimpleTaskThread(this, 0, taskPeriodMillis, false, nullptr, false);
    taskThread->setThreadName("server_publishing");
    taskThread->start();
}

// Takes the pointer out under the mutex and leaves null behind, so a second caller finds nothing
// to stop and the thread is not deleted twice. From that moment hasTaskThread() reports false,
// even while the thread is still finishing.
void ServerPublishing::stopTaskThread() {
    SimpleTaskThread *thread = nullptr;
    {
        MutexLocker lock(masterServerThreadMutex, CODE_AT_LINE);
        thread = taskThread;
        taskThread = nullptr;
    }
    if (thread == nullptr) {
        return;
    }
    // Waited for with the task's mutex free, so that a run in progress can
    // finish; a run is bounded by the requests' time limit.
    thread->signalQuit();
    for (int64_t waited = 0; thread->getRunningStatus() && waited < taskStopWaitMillis; waited += 10) {
        Shared::PlatformCommon::sleepMillis(10);
    }
    // A thread that is still running cannot be deleted, so it is told to delete itself and this
    // call returns without it.
    if (thread->getRunningStatus()) {
        SystemFlags::handleDebug(SystemFlags::debugError,
                                 "In [%s::%s Line: %d] the publishing thread did not stop; it is left to end alone\n",
                                 __FILE__, __FUNCTION__, __LINE__);
        thread->setCallbackValid(false);
        thread->markForSelfDeletion();
        return;
    }
    delete thread;
}

// A caller on another thread waits here until a run in progress ends, which can take as long as
// that run's requests.
bool ServerPublishing::hasTaskThread() {
    MutexLocker lock(masterServerThreadMutex, CODE_AT_LINE);
    return taskThread != nullptr;
}

void ServerPublishing::resetPublishTime() {
    MutexLocker lock(masterServerThreadMutex, CODE_AT_LINE);
    // Zero lies far more than one period behind any present-day epoch time, so the next run counts
    // as due.
    lastMasterServerCheckTime = 0;
}

// The order matters. Stopping the thread makes announcement() choose the final status, and
// resetting the time keeps the period from swallowing the last run. Done the other way round, a
// run of the thread in between could set the time again.
void ServerPublishing::finish() {
    stopTaskThread();
    resetPublishTime();
    if (needToRepublish) {
        simpleTask(nullptr, nullptr);
    }
}

// The clock has a mutex of its own, so replacing it does not wait for a run that is busy with
// requests.
void ServerPublishing::setClock(const std::function<int64_t()> &value) {
    MutexLocker lock(clockMutex, CODE_AT_LINE);
    clock = value;
}

int64_t ServerPublishing::now() {
    MutexLocker lock(clockMutex, CODE_AT_LINE);
    return clock();
}

// One run of the task, on the task thread or, from finish(), on the caller's. The publishing and
// the log follow the period, while status connections are answered at every run.
void ServerPublishing::simpleTask(BaseThread *callingThread, void *) {
    MutexLocker lock(masterServerThreadMutex, CODE_AT_LINE);
    const int64_t time = now();
    // A clock set back (the system's, or a clock given to the task after
    // its first run) would otherwise hold every run back until it passed
    // the old time again: that run is due at once.
    if (time < lastMasterServerCheckTime ||
        static_cast<double>(time - lastMasterServerCheckTime) >= publishPeriodSeconds) {
        if (SystemFlags::VERBOSE_MODE_ENABLED) {
            std::printf("Checking to see masterserver needs an update of the game status [%d] callingThread [%p] "
                        "publishToMasterserverThread [%p]\n",
                        needToRepublish ? 1 : 0, static_cast<void *>(callingThread), static_cast<void *>(taskThread));
        }
        // Noted before the attempt, so a failed publish waits for the next period instead of being
        // tried again at every run.
        lastMasterServerCheckTime = time;
        if (needToRepublish) {
            // The exception is caught here so that a failed update still lets the run go on to the
            // headless log and the status connection.
            try {
                publish();
            } catch (const std::exception &error) {
                SystemFlags::handleDebug(SystemFlags::debugError,
                                         "In [%s::%s Line %d] error during game status update: [%s]\n", __FILE__,
                                         __FUNCTION__, __LINE__, error.what());
            }
        }
        if (Shared::Util::headlessMode) {
            statusReport(false);
        }
    }
    if (Shared::Util::headlessMode) {
        answerAdminRequest();
    }
}

// Sends the announcement and then, if the match has handed over any, the statistics.
void ServerPublishing::publish() {
    // Tested before the configuration or an HTTP handle is touched, since both may be unusable
    // once static destructors run.
    if (requestsRefused) {
        return;
    }
    const std::string base = Config::getInstance().getString("Masterserver", "");
    if (base.empty()) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line %d] error, no masterserver defined!\n",
                                 __FILE__, __FUNCTION__, __LINE__);
        return;
    }
    // Built before the handle exists, so an exception from it leaves no handle to release.
    const std::string announcementAddress = requestAddress(base, "addServerInfo.php?", announcement());
    CURL *handle = SystemFlags::initHTTP();
    try {
        sendRequest(announcementAddress, handle);
        const Pairs stats = statistics();
        if (!stats.empty()) {
            sendRequest(requestAddress(base, "addGameStats.php?", stats), handle);
        }
    } catch (...) {
        // statistics() and the requests may throw; the handle is released here before the
        // exception travels on to simpleTask().
        SystemFlags::cleanupHTTP(&handle);
        throw;
    }
    SystemFlags::cleanupHTTP(&handle);
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("Done Calling masterserver\n");
    }
}

void ServerPublishing::sendRequest(const std::string &address, void *handle) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("The Host request is:\n%s\n", address.c_str());
        std::printf("Calling masterserver [%s]...\n", address.c_str());
    }
    // The answer is only logged. A transfer reported as failed raises nothing here, so publish()
    // still goes on to the statistics request.
    const Shared::Util::HttpResponse response =
        SystemFlags::getHTTP(address, static_cast<CURL *>(handle), -1, requestLimits());
    SystemFlags::handleDebug(SystemFlags::debugNetwork, "In [%s::%s Line %d] the master server answered [%s]\n",
                             __FILE__, __FUNCTION__, __LINE__,
                             response.transferred() ? response.body.c_str() : response.errorText.c_str());
}

// Starts from the general HTTP limits and replaces two of them: the time a transfer may crawl and
// the time it may take in total. Both get the same value, because the task's mutex stays locked
// throughout.
Shared::Util::HttpLimits ServerPublishing::requestLimits() {
    Shared::Util::HttpLimits limits = SystemFlags::getHTTPLimits();
    limits.lowSpeedSeconds = requestTimeLimitSeconds;
    limits.maxTransferSeconds = requestTimeLimitSeconds;
    return limits;
}

// With base "a/b", script "s?" and the pairs k=1 and j=2, the result is "a/b/s?j=2&k=1&"; the last
// "&" stays. Keys are added unescaped, so they must consist of characters that a URL allows as
// they are.
std::string ServerPublishing::requestAddress(const std::string &base, const std::string &script,
                                             const Pairs &pairs) {
    std::string address = base;
    if (address.empty() || (address.back() != '/' && address.back() != '\\')) {
        address += "/";
    }
    address += script;
    for (const auto &pair : pairs) {
        address += pair.first + "=" + Shared::Util::escapeURL(pair.second) + "&";
    }
    return address;
}

bool ServerPublishing::isAdminBindAllowed(const std::string &bindAddress, bool remoteAllowed) {
    if (remoteAllowed) {
        return true;
    }
    if (bindAddress == "localhost" || bindAddress == "::1") {
        return true;
    }
    in_addr address{};
    // inet_pton() accepts only a full dotted IPv4 address, so a host name other than "localhost"
    // is refused. The result is in network byte order; ntohl() brings the first octet to the top,
    // where 0x7F000001 shifted by 24 gives 127 and 0x0A000001 gives 10.
    return inet_pton(AF_INET, bindAddress.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Serves at most one connection per run; others wait for the following runs. The connection gets
// the report and is closed, and nothing is read from it.
void ServerPublishing::answerAdminRequest() {
    Shared::Platform::ServerSocket *adminSocket = server.getAdminSocket();
    if (adminSocket == nullptr || !adminSocket->isHandleValid()) {
        return;
    }
    std::unique_ptr<Socket> connection(adminSocket->accept(false));
    if (connection == nullptr) {
        return;
    }
    std::printf("Got status request connection, dumping info...\n");
    // Text only, so a status connection does not rewrite the log file.
    const std::string report = statusReport(true);
    connection->send(report.data(), static_cast<int>(report.size()));
    connection->disconnectSocket();
}

// ---- What the task sends and shows ----

ServerPublishing::Pairs ServerPublishing::announcement() {
    // Outside headless mode the hosting player counts as one more slot and client: with three
    // slots, two of them connected, the counts are 4, 4 and 3. A headless server gives 3, 3 and 2.
    const int host = Shared::Util::headlessMode ? 0 : 1;
    int activeSlots = host;
    int networkSlots = host;
    int connectedClients = host;
    // Each slot is locked by itself and released before the next. If the server begins to exit,
    // the loop ends early and the counts cover just the slots seen so far.
    for (int index = 0; index < slotCount && !server.isServerExiting(); ++index) {
        MutexLocker lock(server.getSlotMutex(index), CODE_AT_LINE);
        ConnectionSlot *slot = server.getSlot(index, false);
        if (slot != nullptr) {
            ++activeSlots;
            ++networkSlots;
            if (slot->isConnected()) {
                ++connectedClients;
            }
        }
    }
    Config &config = Config::getInstance();
    const GameSettings *settings = server.getGameSettings();
    Pairs pairs;
    pairs["uuid"] = config.getString("PlayerId", "");
    pairs["zorvanVersion"] = getGameVersion();
    pairs["platform"] = getPlatformNameString() + "-" + getRevisionString();
    pairs["binaryCompileDate"] = getCompileDateTime();
    {
        // The settings' strings are copied within this block; its end releases the server's mutex
        // before gameStatsMutex is taken.
        MutexLocker serverLock(server.getServerAccessMutex(), CODE_AT_LINE);
        pairs["serverTitle"] = settings->getGameName();
        pairs["tech"] = settings->getTech();
        pairs["map"] = settings->getMap();
        pairs["tileset"] = settings->getTileset();
        pairs["gameUUID"] = settings->getGameUUID();
    }
    bool decided = false;
    {
        MutexLocker statsLock(gameStatsMutex, CODE_AT_LINE);
        decided = gameStats != nullptr && anyVictory(*gameStats);
    }
    // Once a faction has won, the three slot counts are left out of the announcement.
    if (!decided) {
        pairs["activeSlots"] = std::to_string(activeSlots);
        pairs["networkSlots"] = std::to_string(networkSlots);
        pairs["connectedClients"] = std::to_string(connectedClients);
    }
    // The external port falls back to the server port, and that one to the built-in default.
    pairs["externalconnectport"] =
        config.getString("PortExternal", config.getString("PortServer", "61357").c_str());
    pairs["privacyPlease"] = flag(config.getBool("PrivacyPlease", "false"));
    // Run by the server's end after the thread is gone: the last word.
    const bool ended = !hasTaskThread();
    pairs["gameStatus"] = ended ? "3" : "2";
    if (ended) {
        pairs["gameCmd"] = "gameOver";
    }
    return pairs;
}

ServerPublishing::Pairs ServerPublishing::statistics() {
    std::string gameUUID;
    std::string tech;
    std::string playerUUIDs[slotCount];
    std::string platforms[slotCount];
    {
        // The settings are copied out first and their mutex released, so the server's mutex and
        // gameStatsMutex are not held together.
        MutexLocker serverLock(server.getServerAccessMutex(), CODE_AT_LINE);
        const GameSettings *settings = server.getGameSettings();
        gameUUID = settings->getGameUUID();
        tech = settings->getTech();
        for (int index = 0; index < slotCount; ++index) {
            playerUUIDs[index] = settings->getNetworkPlayerUUID(index);
            platforms[index] = settings->getNetworkPlayerPlatform(index);
        }
    }
    MutexLocker statsLock(gameStatsMutex, CODE_AT_LINE);
    Pairs pairs;
    // The empty result tells publish() to send no statistics request.
    if (gameStats == nullptr) {
        return pairs;
    }
    const Stats &stats = *gameStats;
    // Capped at the number of factions that Stats has room for.
    const int factionCount = std::min(stats.getFactionCount(), static_cast<int>(Stats::slotCount));
    pairs["gameUUID"] = gameUUID;
    pairs["tech"] = tech;
    pairs["factionCount"] = std::to_string(factionCount);
    // The match's statistics do not count these yet.
    pairs["framesPlayed"] = "0";
    pairs["framesToCalculatePlaytime"] = "0";
    pairs["maxConcurrentUnitCount"] = "0";
    pairs["totalEndGameConcurrentUnitCount"] = "0";
    pairs["isHeadlessServer"] = flag(Shared::Util::headlessMode);
    for (int faction = 0; faction < factionCount; ++faction) {
        const std::string i = std::to_string(faction);
        const Stats::PlayerStats &player = stats.getPlayer(faction);
        // A negative frame means that the player did not leave early: -1 gives quit flag "0" and
        // time "0", 1200 gives "1" and "1200". Leaving at frame 0 still sets the flag.
        const int leftAt = stats.getPlayerLeftBeforeEndFrame(faction);
        pairs["factionIndex_" + i] = i;
        pairs["controlType_" + i] = std::to_string(player.control);
        pairs["resourceMultiplier_" + i] = twoDecimals(player.resourceMultiplier);
        pairs["factionTypeName_" + i] = player.factionTypeName;
        pairs["personalityType_" + i] = std::to_string(player.personalityType);
        pairs["teamIndex_" + i] = std::to_string(player.teamIndex);
        pairs["wonGame_" + i] = flag(stats.getVictory(faction));
        pairs["killCount_" + i] = std::to_string(stats.getKills(faction));
        pairs["enemyKillCount_" + i] = std::to_string(stats.getEnemyKills(faction));
        pairs["deathCount_" + i] = std::to_string(stats.getDeaths(faction));
        pairs["unitsProducedCount_" + i] = std::to_string(stats.getUnitsProduced(faction));
        pairs["resourceHarvestedCount_" + i] = std::to_string(stats.getResourcesHarvested(faction));
        pairs["playerName_" + i] = player.playerName;
        pairs["quitBeforeGameEnd_" + i] = flag(leftAt >= 0);
        pairs["quitTime_" + i] = std::to_string(leftAt >= 0 ? leftAt : 0);
        pairs["playerUUID_" + i] = playerUUIDs[faction];
        pairs["platform_" + i] = platforms[faction];
    }
    return pairs;
}

std::string ServerPublishing::statusReport(bool textOnly) {
    std::string text = reportRule + "\n" + "Headless Server Current Game information:\n" + reportRule + "\n";
    int slotsFound = 0;
    // Taken from the system rather than from now(), so a clock given through setClock() does not
    // affect the report.
    const int64_t time = Shared::PlatformCommon::currentTime();
    for (int index = 0; index < slotCount && !server.isServerExiting(); ++index) {
        MutexLocker lock(server.getSlotMutex(index), CODE_AT_LINE);
        ConnectionSlot *slot = server.getSlot(index, false);
        if (slot == nullptr) {
            continue;
        }
        // Counts each slot that exists, connected or not, so the total can exceed the number of
        // connected players.
        ++slotsFound;
        const bool connected = slot->isConnected();
        text += "Network connection for index: " + std::to_string(index) + "\n";
        text += std::string(30, '-') + "\n";
        text += "Connected: " + flag(connected) + "\n";
        text += "Handshake received: " + flag(slot->isHandshakeComplete()) + "\n";
        // Without a connection, the connected and handshake lines are all that the slot gets.
        if (!connected) {
            continue;
        }
        const int64_t since = slot->getConnectedTime();
        // A connection time later than the present, as after the clock was set back, gives a
        // duration of 0 instead of a negative one.
        const int64_t seconds = time > since ? time - since : 0;
        text += "Connected at: " + localTimeText(since) + "\n";
        text += "Connection duration: " + std::to_string((seconds / 3600) % 24) + " hours " +
                std::to_string((seconds / 60) % 60) + " minutes " + std::to_string(seconds % 60) + " seconds.\n";
        text += "Player Index: " + std::to_string(slot->getPlayerIndex()) + "\n";
        text += "IP Address: " + slot->getIpAddress(true) + "\n";
        text += "Player name: " + slot->getName() + "\n";
        text += "Player uuid: " + slot->getPlayerUUID() + "\n";
        text += "Language: " + slot->getLanguage() + "\n";
        text += "Game Version: " + slot->getVersionString() + "\n";
        // Whoever reads the report must not be able to take over the
        // connection or the administrating player's rights.
        text += "Session id: " + maskSessionKey(slot->getSessionKey()) + "\n";
        text += "Socket id: " + std::to_string(static_cast<int64_t>(slot->getSocketHandle())) + "\n";
    }
    text += "Total Slot Count: " + std::to_string(slotsFound) + "\n" + reportRule + "\n";
    if (!textOnly) {
        writeHeadlessLog(text);
    }
    return text;
}

void ServerPublishing::writeHeadlessLog(const std::string &text) {
    Config &config = Config::getInstance();
    // Opened with trunc, so the file holds the latest report and does not grow. If it cannot be
    // opened, the text is not written and the run goes on.
    std::ofstream out(getGameUserWritePath() + config.getString("HeadlessLogFile", "headless.log"), std::ios::binary | std::ios::trunc);
    if (out) {
        out << text;
    }
}

// Gives one line per slot index: a translated "not connected" for an empty slot, name and lag for
// a connected one, and just the index for a slot that exists without a connection.
std::string ServerPublishing::connectionStatusText() {
    std::string text;
    const int64_t time = Shared::PlatformCommon::currentTime();
    for (int index = 0; index < slotCount && !server.isServerExiting(); ++index) {
        MutexLocker lock(server.getSlotMutex(index), CODE_AT_LINE);
        ConnectionSlot *slot = server.getSlot(index, false);
        text += std::to_string(index) + ": ";
        if (slot == nullptr) {
            text += Lang::getInstance().getString("NotConnected");
        } else if (slot->isConnected()) {
            char lag[64];
            // The lag count is the one last stored by the server's lag check, so it can be older
            // than the seconds in brackets, which are worked out now.
            std::snprintf(lag, sizeof lag, ", lag = %d [%.2f]", slot->getCurrentLagCount(),
                          static_cast<double>(time - slot->getLastCommandListTime()));
            text += slot->getName() + " [" + slot->getPlayerUUID() + "] " + lag;
        }
        text += "\n";
    }
    return text;
}

// Adds one child per existing slot, connected or not. Empty slots are left out and no index is
// stored, so a child's position does not tell which slot it came from.
void ServerPublishing::saveGame(Shared::Xml::XmlNode *parentNode) {
    Shared::Xml::XmlNode *node = parentNode->addChild("ServerInterface");
    for (int index = 0; index < slotCount && !server.isServerExiting(); ++index) {
        MutexLocker lock(server.getSlotMutex(index), CODE_AT_LINE);
        ConnectionSlot *slot = server.getSlot(index, false);
        if (slot == nullptr) {
            continue;
        }
        Shared::Xml::XmlNode *slotNode = node->addChild("Slot");
        slotNode->addAttribute("isconnected", flag(slot->isConnected()));
        // Saved games are shared: the key is kept masked.
        slotNode->addAttribute("sessionkey", maskSessionKey(slot->getSessionKey()));
        // The address is asked for only when the slot has a socket; otherwise the attribute is
        // written empty.
        slotNode->addAttribute("ipaddress", slot->getSocket(true) != nullptr ? slot->getIpAddress(true) : "");
        slotNode->addAttribute("name", slot->getName());
        slotNode->addAttribute("uuid", slot->getPlayerUUID());
    }
}

// Keeps a copy, so the caller's object may change or go away while the task reads this one. Null
// leaves the last statistics in place.
void ServerPublishing::setGameStats(const Stats *stats) {
    if (stats == nullptr) {
        return;
    }
    MutexLocker lock(gameStatsMutex, CODE_AT_LINE);
    if (gameStats == nullptr) {
        // The first call creates the copy and later calls assign to it, both under the mutex that
        // the readers hold.
        gameStats.reset(new Stats(*stats));
    } else {
        *gameStats = *stats;
    }
}

}}  // namespace Zorvan::Game
