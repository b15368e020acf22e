#include "game/game.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "ai/ai_interface.h"
#include "facilities/game_constants.h"
#include "game/script/script_manager.h"
#include "type_instances/faction.h"
#include "global/auto_test.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "graphics/renderer.h"
#include "main/process_cleanup.h"
#include "main/program/program_rates.h"
#include "platform/common/file_crc_pre_cache_thread.h"
#include "network/network_interface.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/sdl/slave_thread_controller.h"
#include "sound/sound_renderer.h"
#include "util/system_flags.h"
#include "world/world.h"
#include "xml/xml_tree.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

Game *Game::instance = nullptr;
std::mutex Game::errorQueueMutex;
std::vector<std::string> Game::queuedErrorTexts;
int Game::gameStatsDumpIntervalSeconds = 600;

Game::Game() : ProgramState(nullptr) { resetInGameWidgets(); }

Game::Game(Program *program, const GameSettings &settings, bool headlessServerMode)
    : ProgramState(program), ownedWorld(new World()), headlessServerMode(headlessServerMode) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", __FILE_NAME__, __FUNCTION__, __LINE__);
    }
    if (headlessServerMode) {
        std::printf("Starting a new game...\n");
    }
    resetMatchState();
    resetInGameWidgets();
    gameSettings = settings;
    flagTypes1 = settings.getFlagTypes1();
    nativeLanguageTechtree = settings.getNetworkAllowNativeLanguageTechtree();
    setWorld(ownedWorld.get());
}

Game::~Game() {
    currentUIState = nullptr;
    releaseClosedKeySetup();
    if (clientLagCallback != nullptr || serverUnitLookupInstalled) {
        if (ServerInterface *server = NetworkManager::getInstance().getServerInterface(false)) {
            if (clientLagCallback != nullptr) {
                server->setClientLagCallback(nullptr);
            }
            if (serverUnitLookupInstalled) {
                server->setUnitLookup(nullptr);
            }
        }
    }
    if (ownedWorld != nullptr) {
        endMatch();
    }
    endComputerPlayers();
    if (instance == this) {
        instance = nullptr;
    }
}

void Game::resetMatchState() {
    instance = this;
    gameStarted = false;
    // The rates are saved once: a scenario change resets the match again
    // without losing what the program had before the match.
    if (!ratesSaved) {
        original_updateFps = ProgramRates::updateFps;
        original_cameraFps = ProgramRates::cameraFps;
        ratesSaved = true;
    }
    ProgramRates::updateFps = GameConstants::updateFps;
    ProgramRates::cameraFps = 100;
    captureAvgTestStatus = false;
    updateFpsAvgTest = 0;
    renderFpsAvgTest = 0;
    renderFrameCount = 0;
    lastMaxUnitCalcTime = 0;
    renderExtraTeamColor = 0;
    quitTriggeredIndicator = false;
    quitPendingIndicator = false;
    previousDisplayMessageCallback = nullptr;
    const Config &config = Config::getInstance();
    scrollSpeed = config.getFloat("UiScrollSpeed", "1.5");
    photoModeEnabled = config.getBool("PhotoMode", "false");
    healthbarMode = config.getInt("HealthBarMode", "4");
    visibleHUD = config.getBool("VisibleHud", "true");
    timeDisplay = config.getBool("TimeDisplay", "true");
    withRainEffect = config.getBool("RainEffect", "true");
    updateCallsThisSecond = 0;
    lastUpdateFps = 0;
    renderFps = 0;
    lastRenderFps = -1;
    avgRenderFps = -1;
    avgUpdateFps = -1;
    avgRenderFpsTotal = 0;
    tickCount = 0;
    paused = false;
    gameOver = false;
    speed = 1;
    cameraFollowUnit = nullptr;
    setMarker = markCellPending = unmarkCellPending = markCellTextPending = false;
    minimapCameraDrag = mouseMovedWhileCaptured = false;
    cameraLeftKeyDown = cameraRightKeyDown = cameraUpKeyDown = cameraDownKeyDown = false;
    renderInGamePerformance = renderNetworkStatus = showFullConsole = false;
    quitGameDone = false;
    disableSpeedChange = false;
    weatherParticleSystem = nullptr;
    currentAmbientSound = nullptr;
    lastMasterServerGameStatsDump = 0;
    lastRenderLog2d = 0;
    autoTestMode = config.getBool("AutoTest", "false");
    if (autoTestMode) {
        // Each match of the automatic test is timed from its own first update.
        AutoTest::getInstance().resetMatchTime();
    }
    worldChecksumLog.begin();
    // Each match's reset keeps the last value read when the setting is unset.
    gameStatsDumpIntervalSeconds =
        config.getInt("GameStatsDumpIntervalSeconds", std::to_string(gameStatsDumpIntervalSeconds).c_str());
    disconnectHandled.clear();
    lastNetworkPlayerConnectionCheck = static_cast<double>(std::time(nullptr));
    lagPauseRequested = false;
    lagResumeRequested = false;
    clientPace.reset();
    lastPerformanceReportSeconds = 0;
    pausedForJoinGame = false;
    pausedBeforeJoinGame = false;
    pauseStateChanged = false;
    joinPauseRequestSent = false;
    joinResumeRequestSent = false;
    Logger::getInstance().setProgressBarShown(true);
}

// The order of the end: nothing may read what went before it. The computer
// players stop before the world they read, the interface lets its selection
// go before any unit is deleted, the renderer's game scope ends after the
// world.
void Game::endMatch() {
    quitGame();
    endProcessWideUse(0);
    {
        std::lock_guard<std::mutex> lock(errorQueueMutex);
        queuedErrorTexts.clear();
    }
    endComputerPlayers();
    // The renderer's game scope frees the weather with its other systems.
    weatherParticleSystem = nullptr;
    currentAmbientSound = nullptr;
    gui.end();
    endLoadGame();
    if (ownedWorld != nullptr) {
        ownedWorld->end();
    }
    if (initialised) {
        if (Renderer *renderer = Renderer::getInitialised()) {
            renderer->endGame(true);
        }
        initialised = false;
    }
    if (preCacheThread != nullptr) {
        preCacheThread->setPauseForGame(false);
    }
    world = nullptr;
    commander.init(nullptr, this);
    ownedWorld.reset();
}

// Each step changes nothing the second time, so that the end of a match and
// its destructor may both run it.
void Game::endProcessWideUse(int64_t soundFadeMillis) {
    instance = instance == this ? nullptr : instance;
    if (displayCallbackInstalled) {
        NetworkInterface::setErrorDisplayCallback(previousDisplayMessageCallback);
        displayCallbackInstalled = false;
    }
    Logger &logger = Logger::getInstance();
    logger.loadLoadingScreen("");
    logger.setState(Lang::getInstance().getString("Deleting"));
    logger.add(Lang::getInstance().getString("LogScreenGameLoading"), false);
    logger.setProgressBarShown(false);
    // Also run by the destructor, which must not throw: a sound set-up that
    // cannot be made (its settings missing) has no sounds to stop.
    try {
        SoundRenderer::getInstance().stopAllSounds(soundFadeMillis);
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, error.what());
    }
    if (ratesSaved) {
        ProgramRates::updateFps = original_updateFps;
        ProgramRates::cameraFps = original_cameraFps;
        ratesSaved = false;
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugWorldSynch, "==== END GAME ====\n");
    }
}

void Game::ErrorDisplayMessage(const char *text, bool /*exitProgram*/) {
    const std::string message = text != nullptr ? text : "";
    SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                             __LINE__, message.c_str());
    // The network's receiver threads call this: the text waits here for the
    // main thread, which alone touches the match's error box.
    std::lock_guard<std::mutex> lock(errorQueueMutex);
    if (instance != nullptr) {
        queuedErrorTexts.push_back(message);
    }
}

void Game::showQueuedErrorMessages() {
    std::vector<std::string> texts;
    {
        std::lock_guard<std::mutex> lock(errorQueueMutex);
        texts.swap(queuedErrorTexts);
    }
    // A later error replaces one still on screen.
    for (const std::string &text : texts) {
        showErrorMessage(text, true);
    }
}

void Game::addConsoleLine(const std::string &line) { console.addLine(line, false, -1, Console::white(), false); }

namespace {

// The name becomes a string only the first time it is met.
template <typename Name>
void addSample(PerformanceCounts &counts, const Name &key, int64_t value) {
    auto stored = counts.find(key);
    if (stored == counts.end()) {
        stored = counts.emplace(key, 0).first;
    }
    stored->second = value + stored->second / 2;
}

}  // namespace

void Game::addPerformanceSample(const std::string &key, int64_t value) { addSample(performanceCounts, key, value); }

void Game::addPerformanceSample(const char *key, int64_t value) { addSample(performanceCounts, key, value); }

void Game::removeUnitFromSelection(const Unit *unit) { gui.getSelection()->removeUnit(unit); }

bool Game::isMouseCellValid() const {
    return world != nullptr && mouseCellPos.x >= 0 && mouseCellPos.y >= 0 && world->getMap()->isInside(mouseCellPos);
}

void Game::addConsoleLangLineWithSuffix(const char *languageKey, const std::string &suffix) {
    if (languageKey == nullptr) {
        return;
    }
    console.addLine(Lang::getInstance().getString(languageKey) + suffix);
}

void Game::addConsoleLangLine(const char *languageKey) { addConsoleLangLineWithSuffix(languageKey, ""); }

void Game::onUnitTypeChanged(const Unit *unit) {
    if (gui.getSelection()->hasUnit(unit)) gui.onSelectionChanged();
}

bool Game::savesCommandsForReplay() {
    // The player may switch recording on mid-match, so the setting is read
    // again after any change of the settings. Looked up for every record,
    // it was a large share of applying the computer players' many orders.
    // A process without settings (a tool, a test of the simulation) records
    // nothing.
    const uint64_t changes = Config::getChangeCount();
    if (changes != replaySettingReadAt) {
        const Config *config = Config::findInstance();
        savingCommandsForReplay = config != nullptr && config->getBool("SaveCommandsForReplay", "false");
        replaySettingReadAt = changes;
    }
    return savingCommandsForReplay;
}

void Game::recordReplayCommand(const NetworkCommand &record, int worldFrameCount) {
    if (!savesCommandsForReplay()) {
        return;
    }
    ReplayCommandEntry entry;
    entry.frame = worldFrameCount;
    entry.record = record;
    recordedReplayCommands.push_back(entry);
}

}}  // namespace Zorvan::Game
