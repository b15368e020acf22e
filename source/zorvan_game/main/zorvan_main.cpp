/*
 * Runs the game process from the command line to the exit code. runPlatformMain opens the store
 * link when asked, zorvanMainSEHWrapper catches what escapes and cleans up after a normal return,
 * and zorvanMain does the work between them. That body goes in stages: options that need no
 * settings, then settings and their overrides, then user folders, then tools, and last the window
 * and the main loop. Each stage can end the run with its own exit code, and later stages read what
 * earlier ones stored in the Config and in process-wide flags such as headlessMode and
 * unattendedRun.
 */
#include "main/zorvan_main.h"

#include <GL/glew.h>
#include <SDL.h>
#include <curl/curl.h>
#include <lua.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/start_moment_report.h"
#include "graphics/base_color_pick_entity.h"
#include "graphics/renderer.h"
#include "main/battle_end.h"
#include "main/command_line.h"
#include "main/command_line_overrides.h"
#include "main/content_tools/content_tools.h"
#include "main/content_tools/duplicate_content_check.h"
#include "main/exception_handler.h"
#include "main/platform_services/game_server_registration.h"
#include "main/end_signal.h"
#include "main/headless_console.h"
#include "main/main_window.h"
#include "main/content_tools/navtive_language_name_list_cache_generator.h"
#include "main/process_cleanup.h"
#include "menu/update/update_installer.h"
#include "main/content_tools/settings_report.h"
#include "main/program/program.h"
#include "main/start_mode_choice.h"
#include "main/start_modes.h"
#include "main/startup_settings.h"
#include "main/test_hooks.h"
#include "menu/browser/menu_state_masterserver.h"
#include "platform/common/chrono.h"
#include "platform/common/crc_cache.h"
#include "platform/common/file_crc_pre_cache_thread.h"
#include "platform/common/file_utils.h"
#include "platform/common/log_file_thread.h"
#include "platform/common/simple_task_thread.h"
#include "platform/sdl/display_loss.h"
#include "platform/sdl/thread.h"
#include "platform/sdl/window.h"
#include "sound/sound_renderer.h"
#include "util/headless_mode.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::PlatformCommon::SimpleTaskThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// A run with one of these counts as unattended and goes without the banner, except that
// "--version" brings the banner back.
const char *const informationOptions[] = {"--opengl-info", "--sdl-info", "--lua-info",
                                          "--curl-info",   "--xerces-info", "--version"};
// These suppress the banner and mark the run unattended as well. A tool that should also run
// beside an option such as "--sdl-info" has to stand in needsMoreThanInformation too, because the
// information exit comes before the tools.
const char *const toolOptions[] = {"--show-ini-settings", "--validate-techtrees", "--validate-factions",
                                   "--validate-scenario", "--validate-tileset", "--translate-techtrees",
                                   "--list-maps", "--list-techtrees", "--list-scenarios", "--list-tilesets",
                                   "--list-tutorials", "--create-data-archives"};
// Any of these keeps an information run going after the banner.
const char *const needsMoreThanInformation[] = {
    "--opengl-info", "--validate-techtrees", "--validate-factions", "--validate-scenario", "--validate-tileset",
    "--translate-techtrees", "--list-maps", "--list-techtrees", "--list-scenarios", "--list-tilesets",
    "--list-tutorials", "--create-data-archives"};

// Taking the table by reference lets the compiler deduce its length, so a table can grow without a
// count to keep in step. A plain pointer would not match this parameter.
template <std::size_t count>
bool hasAny(int argc, char **argv, const char *const (&options)[count]) {
    for (const char *option : options) {
        if (findCommandOption(argc, argv, option)) return true;
    }
    return false;
}

// The caller passes its own __LINE__, since the macro used in here would give the line of this
// function. Nothing is printed until zorvanMain has read "--verbose".
void trace(int line) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d]\n", __FILE__, "zorvanMain", line);
    }
}

// The endianness and the two STREFLOP texts are constants, not values asked from the build or the
// machine.
void printVersionBanner(const char *programPath) {
    std::printf("%s %s", commandProgramName(programPath).c_str(), getGameVersion().c_str());
    std::printf("\nCompiled using: %s platform: %s endianness: %s", getCompilerNameString().c_str(),
                getPlatformNameString().c_str(), "little");
    std::printf("\nGIT: [%s]", getRevisionString().c_str());
    std::printf(" - using STREFLOP %s - %s\n", "[SSE]", "[no-denormals]");
}

void printInformation(int argc, char **argv) {
    if (findCommandOption(argc, argv, "--sdl-info")) {
        SDL_version compiled;
        SDL_version linked;
        // The macro fills in the version of the headers compiled against, SDL_GetVersion that of
        // the library loaded at run time. The two can differ when SDL is linked dynamically, so
        // both are printed.
        SDL_VERSION(&compiled);
        SDL_GetVersion(&linked);
        std::printf("%s %u.%u.%u\n", "SDL compile-time version", compiled.major, compiled.minor, compiled.patch);
        std::printf("%s %u.%u.%u\n", "SDL runtime version", linked.major, linked.minor, linked.patch);
    }
    if (findCommandOption(argc, argv, "--lua-info")) {
        std::printf("LUA version: %s\n", LUA_RELEASE);
    }
    if (findCommandOption(argc, argv, "--curl-info")) {
        // The structure belongs to libcurl and must not be freed. Its ssl_version is null in a
        // build without SSL, hence the empty text in its place.
        const curl_version_info_data *curl = curl_version_info(CURLVERSION_NOW);
        std::printf("CURL version: %s [%s] SSL enabled: %d\n", curl->version,
                    curl->ssl_version != nullptr ? curl->ssl_version : "", (curl->features & CURL_VERSION_SSL) != 0);
        if (curl->protocols != nullptr && curl->protocols[0] != nullptr) {
            std::printf("protocols: ");
            for (int i = 0; curl->protocols[i] != nullptr; ++i) {
                std::printf("%s ", curl->protocols[i]);
                // Breaks the line after index 10, 20 and so on: the first line holds eleven names
                // (0 to 10), the following full ones ten. The blanks indent the next line below
                // "protocols: ".
                if (i > 0 && i % 10 == 0) std::printf("\n           ");
            }
            std::printf("\n");
        }
    }
}

// Picks the language in this order: the one forced on the command line, the locale when detection
// is still on, the stored "Lang". A forced language leaves the detection switch alone, so a later
// start without the option can still detect.
void chooseLanguage(int argc, char **argv, Config &config, const std::string &forced) {
    std::string language = config.getString("Lang");
    if (!forced.empty()) {
        language = forced;
    } else {
        const std::string locale = localeLanguage();
        if (SystemFlags::VERBOSE_MODE_ENABLED) std::printf("Locale is: [%s]\n", locale.c_str());
        // Detection works once. With the locale "de" and the switch on, "de" is loaded, then the
        // switch is turned off and saved, so the next start passes over the locale. An empty
        // locale fails the size test and leaves both the stored language and the switch as they
        // are.
        if (locale.size() > 1 && config.getBool("AutoLocaleLanguageDetect", "true")) {
            language = locale.substr(0, 2);
            std::printf("Auto setting language [%s]\n", language.c_str());
            config.setBool("AutoLocaleLanguageDetect", false);
            config.save();
        }
    }
    (void)argc;
    (void)argv;
    Lang::getInstance().loadLanguage(language, true, true);
}

// The thread must outlive this function, so its pointer goes into the shared preCacheThread;
// shutdownAfterLoop calls cleanupCRCThread before it lets the window go. Name and paths are set
// before start(), because the thread may run from that call on.
void startPreCacheThread(const Config &config) {
    if (Shared::Util::headlessMode || !config.getBool("PreCacheCRCThread", "true")) {
        return;
    }
    preCacheThread = new Shared::PlatformCommon::FileCRCPreCacheThread();
    preCacheThread->setThreadName("main.cpp_5562");
    preCacheThread->setTechDataPaths(config.getPathListForType(ptTechs));
    preCacheThread->start();
}

// The main loop: one program pass per window event drain, the headless
// console polled in between. Ends when the window closes, the program asks
// for it, or "quit" is typed.
void runMainLoop(MainWindow &window, HeadlessConsole *console) {
    // The program is tested again after the events and queued messages have been handled, as
    // either step may leave the window without one. The order of the conditions matters too: once
    // a shutdown is requested, no further events are drained.
    while (window.getProgram() != nullptr && !window.getProgram()->isShutdownRequested() &&
           Shared::Platform::Window::handleEvent()) {
        ExceptionHandler::deliverQueuedMessages();
        if (window.getProgram() == nullptr) break;
        window.getProgram()->loop();
        if (console != nullptr && console->poll()) break;
        // Looked at once per pass, after the program's loop, so a signal ends the run between two
        // passes and the normal shutdown still follows.
        if (EndSignal::received()) {
            std::printf("\nA termination signal arrived: the server quits.\n");
            break;
        }
    }
    if (Shared::Platform::DisplayLoss::happened()) {
        std::printf("\nThe connection to the display was lost: the game ends.\n");
        std::fflush(stdout);
    }
}

// Takes the window by reference because it destroys it here, in the middle of the sequence: sounds
// start to fade, the checksum thread is cleaned up, the window goes, and only then is the sound
// thread stopped.
void shutdownAfterLoop(std::unique_ptr<MainWindow> &window, const Config &config) {
    if (Shared::Util::headlessMode) {
        std::printf("\nHeadless server is about to quit...\n");
        std::fflush(stdout);
    }
    if (SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("In [%s::%s Line: %d] starting normal application shutdown\n", __FILE__, __FUNCTION__, __LINE__);
    }
    const int fadeMillis = config.getInt("ShutdownFadeSoundMilliseconds", "1000");
    Chrono fade;
    SimpleTaskThread *soundThread = nullptr;
    if (!Shared::Util::headlessMode && window->getProgram() != nullptr) {
        // Taken from the program while the window still exists. From here on this function has to
        // stop and delete the thread, which it does at its end; a null result skips both the fade
        // and the wait.
        soundThread = window->getProgram()->takeSoundThread(true);
        if (soundThread != nullptr) {
            SoundRenderer::getInstance().stopAllSounds(fadeMillis);
            fade.start();
        }
    }
    cleanupCRCThread();
    SDL_ShowCursor(SDL_ENABLE);
    window.reset();
    if (soundThread != nullptr) {
        // The clock has been running since the fade began, so the time spent on closing the window
        // counts. With 1000 ms set and 300 ms used up, about 700 ms are left, waited out in steps
        // of 10. Without audible sound there is nothing to wait for.
        if (config.getString("FactorySound", "") != "None" && !SoundRenderer::getInstance().isVolumeTurnedOff()) {
            while (fade.getMillis() <= fadeMillis) {
                Shared::PlatformCommon::sleepMillis(10);
            }
        }
        soundThread->shutdownAndWait();
        delete soundThread;
    }
}

// The start-up task that warms the cache of the languages' native names;
// the thread goes before its task.
class LanguageNameCacheTask {
public:
    // Headless runs and a switched-off setting leave the thread null, which the destructor
    // accepts.
    void start(const Config &config) {
        if (Shared::Util::headlessMode || !config.getBool("PreCacheNativeLanguageNamesThread", "true")) return;
        thread = std::make_unique<SimpleTaskThread>(&task, 1, 0, false, nullptr, true);
        thread->setThreadName("NavtiveLanguageNameListCacheGenerator");
        thread->start();
    }
    ~LanguageNameCacheTask() {
        if (thread != nullptr) thread->shutdownAndWait();
        thread.reset();
    }

private:
    // Declared before the thread, which holds a pointer to it: members are destroyed in reverse
    // order, so the task outlives its user.
    NavtiveLanguageNameListCacheGenerator task;
    std::unique_ptr<SimpleTaskThread> thread;
};

// The stuck worker of the shutdown test: it never looks at its quit flag.
class StuckThread : public Shared::Platform::Thread {
public:
    void execute() override {
        for (;;) Shared::PlatformCommon::sleepMillis(50);
    }
};

}  // namespace

int zorvanMain(int argc, char **argv) {
    StartMomentReport::markProcessStart();
    Shared::Platform::setMainThreadId();
    SystemFlags::VERBOSE_MODE_ENABLED = findCommandOption(argc, argv, "--verbose");
    trace(__LINE__);
    // The path is stored first because the next call reads it back from Properties.
    Shared::Util::Properties::setApplicationPath(Shared::PlatformCommon::getExecutablePath(argv[0], true));
    // An update installed in an earlier run left the program it replaced beside it.
    UpdateInstaller::removeReplacedProgram(Shared::Util::Properties::getApplicationPath());
    Shared::Util::Properties::setGameVersion(getGameVersion());
    Shared::Platform::disableBacktrace = findCommandOption(argc, argv, "--disable-backtrace");

    // Every unknown argument is named before the run ends, so several typing errors show up at
    // once. "--help" alone ends with the same exit code 2.
    const std::vector<std::string> unknown = findUnknownArguments(argc, argv);
    for (const std::string &argument : unknown) {
        std::printf("\nInvalid argument: %s", argument.c_str());
    }
    if (!unknown.empty() || findCommandOption(argc, argv, "--help")) {
        printCommandLineHelp(argv[0], !unknown.empty());
        return 2;
    }

    const HeadlessOptions headless = applyHeadlessServerMode(argc, argv);
    BattleEnd::setQuitAfterGame(headless.quitAfterGame);
    // Without settings this call can only end the run; the call further down repeats it with the
    // loaded settings.
    if (applyServerTitle(argc, argv, nullptr) != continueStartup) return 1;

    const bool informationOrTool = hasAny(argc, argv, informationOptions) || hasAny(argc, argv, toolOptions);
    unattendedRun = informationOrTool || findCommandOption(argc, argv, "--convert-models") ||
                    findCommandOption(argc, argv, "--auto-test");
    if (!informationOrTool || findCommandOption(argc, argv, "--version")) {
        printVersionBanner(argv[0]);
    }
    primeVersionTexts();
    printInformation(argc, argv);
    const bool informationOnly = findCommandOption(argc, argv, "--version") ||
                                 findCommandOption(argc, argv, "--sdl-info") ||
                                 findCommandOption(argc, argv, "--lua-info") ||
                                 findCommandOption(argc, argv, "--curl-info") ||
                                 findCommandOption(argc, argv, "--xerces-info");
    // "--sdl-info" alone ends here with 0, before handlers, settings and folders are touched.
    // "--sdl-info --list-maps" prints the versions and goes on to the tool. "--opengl-info" also
    // goes on, as its facts need a started renderer.
    if (informationOnly && !hasAny(argc, argv, needsMoreThanInformation)) {
        return 0;
    }
    if (applyLoadMod(argc, argv) != continueStartup) return 1;

    Shared::PlatformCommon::LogFileThread::installAsLogWriter();
    SystemFlags::init(informationOrTool);
    ExceptionHandler exceptionHandler;
    exceptionHandler.install(getCrashDumpFileName());
    ExceptionHandler::installTerminateHandler();
    // The internet browser's task errors reach the program's message box.
    MenuStateMasterserver::displayMessageCallback = &ExceptionHandler::DisplayMessage;
    // Has to come after the handlers are installed, or the requested crashes would not reach them.
    runCrashTestHooks();
    // Declared outside the try block so that the handler below can still reset it.
    std::unique_ptr<MainWindow> window;
    Program *program = nullptr;
    try {
        // Must run before Config::getInstance, whose last argument is the folder chosen here. The
        // second call, with the settings loaded, applies the paths to them.
        if (int result = setupGamePaths(argc, argv, nullptr)) return result;
        Config &config = Config::getInstance(Config::TypePair(cfgMainGame, cfgUserGame),
                                             Config::FileNamePair("zorvan.ini", "zorvanuser.ini"),
                                             Config::FlagPair(true, false), startupIniFolder());
        if (int result = setupGamePaths(argc, argv, &config)) return result;
        applyServerTitle(argc, argv, &config);
        setupSteamSettings(findCommandOption(argc, argv, "--steam"), findCommandOption(argc, argv, "--steam-reset-stats"),
                           findCommandOption(argc, argv, "--steam-debug"));
        ensurePlayerId(config);
        if (testHookActive("runtime-error")) {
            throw talvor_runtime_error("forced start-up error", true);
        }
        if (testHookActive("start-up-fault")) {
            throw std::logic_error("forced start-up fault");
        }
        applyEarlySettings(config);
        applyNetworkDebugOptions(argc, argv, config);
        prepareUserFolders(config);
        const std::string root = userDataRoot(config);
        // A crash report belongs with the logs, not in whatever folder the
        // game was started from (the start-up above had no user folder yet).
        exceptionHandler.install(root + getCrashDumpFileName());
        if (testHookActive("crash-after-start-up")) zorvanTestCrashHook();
        Shared::PlatformCommon::setCrcCacheFolder(root + "cache/");
        if (applyUsePorts(argc, argv, config) != continueStartup) return 1;
        // Asked after the port options are applied and before any window or program exists; the
        // result of the query becomes the exit code.
        if (findCommandOption(argc, argv, "--headless-server-status")) {
            return queryHeadlessServerStatus(config.getInt("ServerAdminPort", "61355"), 3000);
        }
        // shutdownAfterLoop reads the same key again: "None" also spares it the wait for the fade.
        if (findCommandOption(argc, argv, "--disable-sound") || Shared::Util::headlessMode) {
            config.setString("FactorySound", "None", true);
        }
        applyGraphicsSettings(argc, argv, config);
        if (applyVideoOverrides(argc, argv, config) != continueStartup) return 1;
        applyLateSettings(argc, argv, config);
        if (findCommandOption(argc, argv, "--lua-debug")) {
            config.setBool("DebugLUA", true, true);
            std::printf("Forcing LUA debugging enabled!\n");
        }
        setupLogging(config, informationOrTool);
        // Stands after the overrides above, so the settings handed to the report already carry
        // them. The key settings are read from the same folder as the game settings.
        if (findCommandOption(argc, argv, "--show-ini-settings")) {
            const Config &keys = Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                                                     Config::FileNamePair("zorvankeys.ini", "zorvanuserkeys.ini"),
                                                     Config::FlagPair(true, false), startupIniFolder());
            printSettingsReport(argc, argv, config, keys);
            return 0;
        }
        applyBufferSettings(argc, argv, config);
        std::string forcedLanguage;
        if (readLanguageOption(argc, argv, forcedLanguage) != continueStartup) return 1;
        if (applyAutoTest(argc, argv, config) != continueStartup) return 1;
        // The flag was first set from the command line; the setting can only add to it, never
        // clear it.
        unattendedRun = unattendedRun || config.getBool("AutoTest", "false");
        chooseLanguage(argc, argv, config, forcedLanguage);
        if (applyFontOverrides(argc, argv) != continueStartup) return 1;
        int toolResult = 0;
        // Tools that need no program end the run here, without opening a window. The others wait
        // for runContentToolAfterStart below.
        if (runContentToolWithoutProgram(argc, argv, toolResult)) return toolResult;

        // Lives until the try block is left. Any return or exception from here on therefore waits
        // for the worker before the run goes on, even before a handler's body starts.
        LanguageNameCacheTask languageNames;
        languageNames.start(config);
        registerGameServerInterface();
        program = new Program();
        // The handler for the game's own errors tests this pointer to learn whether a program had
        // been created.
        mainProgram = program;
        Renderer::getInstance().setProgram(program);
        // With an empty root this is "screens/" below the working directory.
        const std::string screens = root + "screens/";
        if (!Shared::PlatformCommon::isdir(screens)) Shared::PlatformCommon::createDirectoryPaths(screens);
        window = std::make_unique<MainWindow>(program);
        const int startResult = startChosenMode(argc, argv, *program, window.get(), config);
        if (startResult != continueStartup) {
            window.reset();
            return startResult;
        }
        if (refusalExitCode() != 0) {
            // The start was refused (a saved game whose world cannot load).
            window.reset();
            return refusalExitCode();
        }
        if (!Shared::Util::headlessMode) {
            // Sized as four per pixel of the client area: 800 by 600 gives 1,920,000. Headless
            // runs skip it.
            Shared::Graphics::BaseColorPickEntity::init(window->getClientWidth() * window->getClientHeight() * 4);
        }
        if (!Shared::Util::headlessMode) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] OpenGL Info:\n%s\n", __FILE__,
                                     __FUNCTION__, __LINE__, Renderer::getInstance().getGlInfo().c_str());
        }
        if (findCommandOption(argc, argv, "--opengl-info")) {
            const Renderer &renderer = Renderer::getInstance();
            std::printf("%s\n%s\n", renderer.getGlInfo().c_str(), renderer.getGlMoreInfo().c_str());
            window.reset();
            return 0;
        }
        if (runContentToolAfterStart(argc, argv, toolResult)) {
            window.reset();
            return toolResult;
        }
        gameInitialized = true;
        renameDuplicateContent();
        startPreCacheThread(config);
        std::unique_ptr<HeadlessConsole> console;
        if (Shared::Util::headlessMode && !headless.noConsole) {
            // What was typed before the server ran is no command for it.
            console = std::make_unique<HeadlessConsole>();
            console->discardPending();
        }
        if (Shared::Util::headlessMode) {
            // Only headless runs ask for this. runMainLoop then sees the signal and leaves by the
            // normal way instead of being cut off in the middle of a pass.
            EndSignal::catchTerminationSignals();
            std::printf("Headless server is now running...\n");
            std::printf("To shutdown type: quit\n");
            std::printf("All commands require you to press ENTER\n");
            // Output to a pipe or file is usually held back in a buffer; the flush lets whoever
            // started the server read these lines at once.
            std::fflush(stdout);
        }
        if (testHookActive("stuck-thread")) {
            (new StuckThread())->start();
        }
        runMainLoop(*window, console.get());
        shutdownAfterLoop(window, config);
        // A lost display ends the game as an error does: it did not choose to.
        if (Shared::Platform::DisplayLoss::happened()) return 1;
        // Zero unless a refusal was recorded, so a game that ran to a normal end reports success.
        return refusalExitCode();
    } catch (const talvor_runtime_error &error) {
        // A failure while the renderer starts is shown as a message. If a program exists, the
        // window is closed and the run ends with 1; without one, control falls through to
        // handleRefusal. Headless runs go straight there.
        if (!Shared::Util::headlessMode && rendererInitInProgress && !rendererInitDone) {
            showSystemMessage(error.what());
            if (mainProgram != nullptr) {
                cleanupCRCThread();
                window.reset();
                // The renderer could not start: the game did not run.
                return 1;
            }
        }
        // The game's own errors are refusals of what it was given (an
        // option, a file, content): the reason, not a crash report.
        return ExceptionHandler::handleRefusal(error.what());
    } catch (const std::exception &error) {
        return ExceptionHandler::handleRuntimeError(error.what(), true);
    } catch (const char *text) {
        return ExceptionHandler::handleRuntimeError(text, true);
    } catch (const std::string &text) {
        return ExceptionHandler::handleRuntimeError(text.c_str(), true);
    } catch (...) {
        return ExceptionHandler::handleRuntimeError("Unknown error [main]!", true);
    }
}

// Cleanup runs after every normal return of zorvanMain, also one with an error code, and process
// objects go before SDL is shut down. An exception thrown outside zorvanMain's own try block, such
// as while the first options are read, lands in the handler here, which skips that cleanup and
// gives 1.
int zorvanMainSEHWrapper(int argc, char **argv) {
    try {
        primeVersionTexts();
        const int result = zorvanMain(argc, argv);
        trace(__LINE__);
        cleanupProcessObjects();
        shutdownSdlOnce();
        return result;
    } catch (...) {
        reportThrownException(std::current_exception(), true);
    }
    return 1;
}

// The link has to span the whole main body: it is opened before any other option is handled and
// closed only after the wrapper has returned. If it cannot be opened, the game does not start and
// the exit code is 42.
int runPlatformMain(int argc, char **argv) {
    if (findCommandOption(argc, argv, "--steam")) {
        if (!startSteamLink()) {
            std::printf("\nSteam API init failed, terminating.\n");
            return 42;
        }
        const int result = zorvanMainSEHWrapper(argc, argv);
        std::printf("\nSteam API deinit.\n");
        closeSteamLink();
        return result;
    }
    return zorvanMainSEHWrapper(argc, argv);
}

}}  // namespace Zorvan::Game
