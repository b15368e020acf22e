/*
 * Carries the command line and the settings over into process-wide state during start-up: the path
 * cache, the log flags and static members of the font, socket, texture and window classes.
 * setupGamePaths fills the path cache and so has to run before code that looks up a path there.
 * Many settings take the current static value as their default, so an absent setting changes
 * nothing. Where a command-line switch and a setting control the same feature, either one is
 * enough.
 */
#include "main/startup_settings.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "graphics/font.h"
#include "graphics/gl/opengl.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/interpolation_data.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture.h"
#include "graphics/video_player.h"
#include "lua/lua_script.h"
#include "main/command_line.h"
#include "main/platform_services/steam.h"
#include "platform/common/cache_manager.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/posix/archive_unpacker.h"
#include "platform/posix/download_file.h"
#include "platform/posix/socket.h"
#include "platform/posix/upnp_tools.h"
#include "platform/sdl/gl_wrap.h"
#include "platform/sdl/window.h"
#include "util/error_reason.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/time_based_uuid.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::CacheManager;
using Shared::PlatformCommon::ensureTrailingSlash;
using Shared::PlatformCommon::isdir;
using Shared::Util::SystemFlags;
using Shared::Util::SystemFlagsType;

namespace Zorvan { namespace Game {

namespace {

// Maps a path kind to its folder. storePath adds the trailing slash, so file names can be appended
// directly.
typedef std::map<std::string, std::string> PathCache;

void storePath(const std::string &kind, std::string path) {
    ensureTrailingSlash(path);
    // The lock lives until the function returns, so it covers the assignment as well as the
    // lookup.
    Shared::Platform::MutexLocker lock(CacheManager::getMutexForItem<PathCache>(gamePathCacheKey), CODE_AT_LINE);
    CacheManager::getCachedItem<PathCache>(gamePathCacheKey)[kind] = path;
}

// One command-line option and the cache entry it fills. A null kind marks a folder that goes to
// Font::dataPath instead of the cache.
struct PathOption {
    const char *option;
    const char *kind;
};
const PathOption pathOptions[] = {{"--data-path", gamePathKindData},
                                  {"--ini-path", gamePathKindIni},
                                  {"--log-path", gamePathKindLogs},
                                  {"--font-path", nullptr}};

// lstat looks at the link itself, but a trailing slash would make it follow the link to its
// target, so "temp/" is tested as "temp". The size check keeps the root "/" from becoming empty. A
// path that does not exist gives false.
bool isSymbolicLink(const std::string &path) {
    struct stat info {};
    std::string plain = path;
    while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
    return ::lstat(plain.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

void printVerbose(const char *text) {
    if (SystemFlags::VERBOSE_MODE_ENABLED) std::printf("%s", text);
}

}  // namespace

// Returns 0 to go on or 1 as the exit code. The options are handled in table order, so those
// before an invalid one have already been stored when it returns 1.
int setupGamePaths(int argc, char **argv, Config *config) {
    for (const PathOption &entry : pathOptions) {
        if (!findCommandOption(argc, argv, entry.option)) {
            continue;
        }
        const CommandOptionValue value = readCommandOptionValue(argc, argv, entry.option);
        if (!value.hasValue()) {
            std::printf("\nInvalid path specified on commandline [%s] value [%s]\n\n", value.argument.c_str(),
                        value.shownValue().c_str());
            printCommandLineHelp(argv[0], false);
            return 1;
        }
        std::string path = value.value();
        ensureTrailingSlash(path);
        if (entry.kind != nullptr) {
            storePath(entry.kind, path);
        } else {
            Shared::Graphics::Font::dataPath = path;
        }
    }
    // The fallback applies when no Config was passed in, the cache has no ini folder, the
    // application's own folder has no readable zorvan.ini, and data/ below the working directory
    // has one. An "--ini-path" stored by the loop above therefore wins. startupIniFolder has
    // released the cache mutex by the time storePath takes it.
    if (config == nullptr && startupIniFolder().empty() &&
        !Shared::PlatformCommon::isFileReadable(
            Shared::PlatformCommon::extractDirectoryPath(Shared::Util::Properties::getApplicationPath()) +
            "zorvan.ini") &&
        Shared::PlatformCommon::isFileReadable("data/zorvan.ini")) {
        // Run from a source checkout: the shipped settings live in its data folder.
        storePath(gamePathKindIni, "data/");
    }
    return 0;
}

std::string startupIniFolder() {
    Shared::Platform::MutexLocker lock(CacheManager::getMutexForItem<PathCache>(gamePathCacheKey), CODE_AT_LINE);
    const PathCache &cache = CacheManager::getCachedItem<PathCache>(gamePathCacheKey);
    // find, unlike operator[], adds no empty entry when the kind is missing. The returned string
    // is copied while the lock is still held.
    const auto found = cache.find(gamePathKindIni);
    return found == cache.end() ? std::string() : found->second;
}

void setupSteamSettings(bool steamEnabled, bool resetStats, bool debug) {
    Config &config = Config::getInstance();
    // Written before the early return, so a run without Steam also replaces an earlier value.
    config.setBool("SteamEnabled", steamEnabled, true);
    if (!steamEnabled) {
        return;
    }
    std::printf("*NOTE: Steam Integration Enabled.\n");
    if (debug) {
        std::printf("*NOTE: Steam Debugging Enabled.\n");
    }
    // Set before the object is built below, so the flag is already in force when the constructor
    // runs.
    Steam::setDebugEnabled(debug);
    // The one platform object of the process: the end of every match
    // finds it here. It lives until the process ends.
    Steam *steam = CacheManager::getCachedItem<Steam *>(Steam::steamInstanceCacheKey);
    if (steam == nullptr) {
        // The static pointer owns the object, and the cache holds a plain pointer to it, so nobody
        // may delete it through the cache. A second call finds the cached pointer and skips this
        // block.
        static std::unique_ptr<Steam> instance;
        instance.reset(new Steam());
        steam = instance.get();
        CacheManager::manageCachedItem<Steam *>(Steam::steamInstanceCacheKey, &steam, CacheManager::cacheItemSet);
    }
    if (resetStats) {
        std::printf("*WARNING: Steam Stats / Achievements are being RESET by request!\n");
        steam->resetStats(true);
    }
    std::printf("Steam Integration Enabled!\nSteam User Name is [%s] Language is [%s]\n", steam->userName().c_str(),
                steam->lang().c_str());
    // An empty name and "newbie" both count as not chosen and may be replaced by the Steam name; a
    // name the player picked stays.
    const std::string playerName = config.getString("NetPlayerName", "");
    // A shim that did not answer leaves the user name empty: the player's
    // name is not traded for nothing.
    if ((playerName.empty() || playerName == "newbie") && !steam->userName().empty()) {
        config.setString("NetPlayerName", steam->userName());
        config.save();
    }
}

// Sets the flag and the file of each debug type in the table, then prints the result in a verbose
// run. With the base "/u/" and "DebugLogFile" set to "all.log", a network file of "net.log" goes
// to "/u/net.log", and an empty one shares "/u/all.log".
void setupLogging(const Config &config, bool informationOrToolRun) {
    struct Switch {
        SystemFlags::DebugType type;
        const char *enabledKey;
        const char *defaultEnabled;
        const char *fileKey;
    };
    // Types 0 and 9 are set apart below: the general file and the error file.
    static const Switch switches[] = {
        {SystemFlags::debugSystem, "DebugMode", "false", "DebugLogFile"},
        {SystemFlags::debugNetwork, "DebugNetwork", "false", "DebugLogFileNetwork"},
        {SystemFlags::debugPerformance, "DebugPerformance", "false", "DebugLogFilePerformance"},
        {SystemFlags::debugWorldSynch, "DebugWorldSynch", "false", "DebugLogFileWorldSynch"},
        {SystemFlags::debugUnitCommands, "DebugUnitCommands", "false", "DebugLogFileUnitCommands"},
        {SystemFlags::debugPathFinder, "DebugPathFinder", "false", "DebugLogFilePathFinder"},
        {SystemFlags::debugLUA, "DebugLUA", "false", "DebugLogFileLUA"},
        {SystemFlags::debugSound, "DebugSound", "false", "DebugLogFileSound"},
        {SystemFlags::debugError, "DebugError", "true", "DebugLogFileError"},
    };
    // The log folder of the path cache comes first; "UserData_Root" is consulted just when there
    // is none.
    std::string base = getGameReadWritePath(gamePathKindLogs);
    if (base.empty()) {
        base = config.getString("UserData_Root", "");
        if (!base.empty()) ensureTrailingSlash(base);
    }
    // With no "DebugLogFile" the general name is the folder itself; such a
    // type writes to standard output (see SystemFlags).
    const std::string general = base + config.getString("DebugLogFile", "");
    for (const Switch &entry : switches) {
        // flags refers to the live entry of the type, so the assignments below take effect at
        // once.
        SystemFlagsType &flags = SystemFlags::getFlagsForType(entry.type);
        flags.enabled = config.getBool(entry.enabledKey, entry.defaultEnabled);
        const std::string file = config.getString(entry.fileKey, "");
        // The error file is used exactly as configured: it gets no base folder, and an empty name
        // stays empty instead of falling back to the general file.
        if (entry.type == SystemFlags::debugError) {
            flags.logFilePath = file;
        } else if (entry.type == SystemFlags::debugSystem) {
            flags.logFilePath = general;
        } else {
            flags.logFilePath = file.empty() ? general : base + file;
        }
    }
    // Copies the flag that the loop has just set, so it must come after it.
    Shared::Lua::LuaScript::luaDebugEnabled = SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled;
    // The flags and paths are already in force here; returning early skips nothing but the
    // printout.
    if (informationOrToolRun || !SystemFlags::VERBOSE_MODE_ENABLED) return;
    std::printf("--- Startup log settings are ---\n");
    // Matched with switches by position, so a new type needs its entry at the same index in both
    // tables. A format without a matching row would make the loop read past the end of switches.
    // Each format takes an int and then a string.
    static const char *const names[] = {"debugSystem [%d][%s]\n",       "debugNetwork [%d][%s]\n",
                                        "debugPerformance [%d][%s]\n",  "debugWorldSynch [%d][%s]\n",
                                        "debugUnitCommands[%d][%s]\n",  "debugPathFinder[%d][%s]\n",
                                        "debugLUA [%d][%s]\n",          "debugSound [%d][%s]\n",
                                        "debugError [%d][%s]\n"};
    for (std::size_t index = 0; index < sizeof(names) / sizeof(names[0]); ++index) {
        const SystemFlagsType &flags = SystemFlags::getFlagsForType(switches[index].type);
        std::printf(names[index], flags.enabled ? 1 : 0, flags.logFilePath.c_str());
    }
}

// True means that an id was made in this run, whether or not it could be saved. An existing id is
// never replaced.
bool ensurePlayerId(Config &config) {
    if (!config.getString("PlayerId", "").empty()) {
        return false;
    }
    // The id is set before the save, so it stays in the settings for this run even if save throws.
    config.setString("PlayerId", Shared::Util::TimeBasedUuid::create().toText());
    try {
        config.save();
    } catch (const std::exception &error) {
        // A full disk or a read-only folder: the run goes on with the id it
        // made, and the next start makes another.
        std::fprintf(stderr, "The settings could not be saved, so this run's player id is not kept: %s\n",
                     Shared::Util::errorReason(error).c_str());
    }
    return true;
}

// The log folder overrides "UserData_Root", so it also decides where prepareUserFolders puts the
// cache, saved and temp folders and where findSavedGameFile looks.
std::string userDataRoot(const Config &config) {
    std::string root = config.getString("UserData_Root", "");
    const std::string logsPath = getGameReadWritePath(gamePathKindLogs);
    if (!logsPath.empty()) {
        root = logsPath;
    }
    // An empty root has to stay empty: callers append names such as "saved/" to it to get a path
    // relative to the working directory, and prepareUserFolders tests for it before it touches
    // temp/.
    if (!root.empty()) {
        ensureTrailingSlash(root);
    }
    return root;
}

// Checks the paths first, then creates the folders, empties temp/ and finally clears up
// interrupted installs. The check throws before a folder is created or removed, so a refused
// configuration leaves the disk as it was.
void prepareUserFolders(const Config &config) {
    const std::string root = userDataRoot(config);
    const std::string dataPath = getGameReadWritePath(gamePathKindData);
    const std::string userPath = getGameCustomCoreDataPath(dataPath, "");
    // Both paths are resolved before the comparison, so two spellings of the same folder still
    // match. An empty data path stands for the working directory and is compared as "./".
    if (!root.empty() && Shared::PlatformCommon::resolvedPath(userPath) ==
                             Shared::PlatformCommon::resolvedPath(dataPath.empty() ? "./" : dataPath)) {
        std::printf("****WARNING**** your game data path and user data path are the same.\nThis will likely create "
                    "problems: %s\n",
                    dataPath.c_str());
        throw talvor_runtime_error("Regular and User data paths cannot have the same value [" + dataPath + "]");
    }
    if (!root.empty() && !isdir(root)) {
        Shared::PlatformCommon::createDirectoryPaths(root);
    }
    // With an empty root this folder and saved/ are placed below the working directory.
    const std::string cacheFolder = root + "cache/";
    if (!isdir(cacheFolder)) {
        Shared::PlatformCommon::createDirectoryPaths(cacheFolder);
    }
    if (!isdir(root + "saved/")) {
        Shared::PlatformCommon::createDirectoryPaths(root + "saved/");
    }
    // An empty root would make this the folder the game was started in.
    if (!root.empty()) {
        const std::string temp = root + "temp/";
        // The link test has to come before isdir, which may accept a link to a folder. The link
        // alone is then removed, and the contents of the folder it points to are not deleted with
        // it.
        if (isSymbolicLink(temp)) {
            // The trailing slash is cut off so that the path names the link and not the folder
            // behind it.
            Shared::PlatformCommon::removeFile(temp.substr(0, temp.size() - 1));
        } else if (isdir(temp)) {
            Shared::PlatformCommon::removeFolder(temp);
        }
        Shared::PlatformCommon::createDirectoryPaths(temp);
    }
    // An install cut by a kill or a crash left its staging folder, and
    // perhaps the old copy of what it replaced, beside the content; a
    // download cut so left its download file.
    for (const PathType type : {ptMaps, ptTilesets, ptTechs, ptScenarios}) {
        for (const std::string &folder : config.getPathListForType(type)) {
            // A configured content folder may not exist; it is then skipped and not created.
            if (isdir(folder)) {
                Shared::Platform::ArchiveUnpacker::recoverCutUnpacks(folder);
                Shared::Platform::DownloadFile::removeAbandoned(folder);
            }
        }
    }
}

// The first value that is neither null nor empty wins, in the order in which POSIX ranks these
// variables. A null lcAll, an empty lcMessages and a lang of "de_DE.UTF-8" give "de".
std::string localeLanguageFrom(const char *lcAll, const char *lcMessages, const char *lang) {
    const char *chosen = nullptr;
    for (const char *candidate : {lcAll, lcMessages, lang}) {
        if (candidate != nullptr && candidate[0] != '\0') {
            chosen = candidate;
            break;
        }
    }
    if (chosen == nullptr) {
        return std::string();
    }
    std::string name(chosen);
    // Cuts off territory, encoding and modifier before the test below, so that "C.UTF-8" becomes
    // "C" and is refused like the plain name. Without such a separator the whole name stays.
    name = name.substr(0, name.find_first_of("_.@"));
    if (name == "C" || name == "POSIX" || name.size() < 2) {
        return std::string();
    }
    return name.substr(0, 2);
}

// getenv returns null for a variable that is not set, which localeLanguageFrom skips. Keeping the
// choice there lets it run on given values without touching the environment.
std::string localeLanguage() {
    return localeLanguageFrom(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

void applyEarlySettings(const Config &config) {
    Shared::Lua::LuaScript::sandboxDisabled = config.getBool("DisableLuaSandbox", "false");
    if (Shared::Lua::LuaScript::sandboxDisabled) {
        std::printf("*WARNING* the Lua sandbox is disabled: scenario scripts may read and write any file.\n");
    }
    // getInt takes its default as text, so the current port is converted to a string; without the
    // setting the port keeps its value.
    Shared::Platform::Socket::broadcastPort = config.getInt("BroadcastPort", std::to_string(Shared::Platform::Socket::broadcastPort).c_str());
    Shared::Platform::Socket::disableNagle = config.getBool("DisableNagle", "false");
    if (Shared::Platform::Socket::disableNagle) {
        std::printf("*WARNING users wants to disable the socket nagle algorithm.\n");
    }
    // The default of -1 means that no size was set and leaves the socket class as it is. A
    // configured 0 passes the test and is applied.
    const int sendSize = config.getInt("DefaultSocketSendBufferSize", "-1");
    if (sendSize >= 0) {
        Shared::Platform::Socket::defaultSendBufferSize = sendSize;
        std::printf("*WARNING users wants to set default socket send buffer size to: %d\n", sendSize);
    }
    const int receiveSize = config.getInt("DefaultSocketReceiveBufferSize", "-1");
    if (receiveSize >= 0) {
        Shared::Platform::Socket::defaultReceiveBufferSize = receiveSize;
        std::printf("*WARNING users wants to set default socket receive buffer size to: %d\n", receiveSize);
    }
}

void applyGraphicsSettings(int argc, char **argv, const Config &config) {
    if (!config.getBool("CheckGlCaps") || findCommandOption(argc, argv, "--disable-opengl-checks")) {
        std::printf("**WARNING** disabling opengl capability checking...\n");
        // config is read-only here, so the change goes through the shared instance. A check turned
        // off on the command line thus shows up in the setting as well, and later readers need not
        // look at the option.
        Config::getInstance().setBool("CheckGlCaps", false, true);
    }
    const bool atiHacks = config.getBool("EnableATIHacks", "false");
    Shared::Graphics::Gl::TextureGl::setEnableATIHacks(atiHacks);
    if (atiHacks && SystemFlags::VERBOSE_MODE_ENABLED) {
        std::printf("**WARNING** Enabling ATI video card hacks\n");
    }
    // Has to come before the legacy font block, which switches 3D rendering off again whatever
    // this setting says.
    font3DRenderingEnabled = config.getBool("Enable3DFontRendering", font3DRenderingEnabled ? "true" : "false");
    Shared::Graphics::Font::fallbackFamilies =
        config.getString("FontFallbackFamilies", Shared::Graphics::Font::fallbackFamilies.c_str());
    if (config.getBool("EnableLegacyFonts", "false") || findCommandOption(argc, argv, "--enable-legacyfonts")) {
        Shared::Graphics::Font::forceLegacyFonts = true;
        font3DRenderingEnabled = false;
        std::printf("**WARNING** Forcing Legacy Fonts Enabled\n");
    }
}

void applyLateSettings(int argc, char **argv, const Config &config) {
    using Shared::Graphics::Font;
    // This can disable videos but never enables them: with the setting on and no option given,
    // setDisabled is not called.
    if (!config.getBool("EnableVideos", "true") || findCommandOption(argc, argv, "--disable-videos")) {
        Shared::Graphics::VideoPlayer::setDisabled(true);
    }
    SystemFlags::LOG_WRITER_THREAD_IN_USE = config.getBool("ThreadedLogging", "true");
    // A host asks the gateway to forward its ports unless the player said no.
    Shared::Platform::UPNP_Tools::isUPNP = !config.getBool("DisableUPNP", "false");
    Shared::Graphics::Texture::useTextureCompression = config.getBool("EnableTextureCompression", "false");
    // The font values from here on use the current static value as their default, turned into text
    // where it is a number or a flag. A configuration that sets just one of them leaves the others
    // alone.
    Font::charCount = config.getInt("FONT_CHARCOUNT", std::to_string(Font::charCount).c_str());
    Font::fontTypeName = config.getString("FONT_TYPENAME", Font::fontTypeName.c_str());
    Font::fontIsMultibyte = config.getBool("FONT_MULTIBYTE", Font::fontIsMultibyte ? "true" : "false");
    Font::fontIsRightToLeft = config.getBool("FONT_RIGHTTOLEFT", Font::fontIsRightToLeft ? "true" : "false");
    Font::baseSize = config.getInt("FONT_BASE_SIZE", std::to_string(Font::baseSize).c_str());
    Font::langHeightText = config.getString("FONT_HEIGHT_TEXT", Font::langHeightText.c_str());
    Font::fontIsRightToLeftMixed =
        config.getBool("FONT_RIGHTTOLEFT_MIXED_SUPPORT", Font::fontIsRightToLeftMixed ? "true" : "false");
    Shared::Platform::PlatformContextGl::charSet =
        config.getInt("FONT_CHARSET", std::to_string(Shared::Platform::PlatformContextGl::charSet).c_str());
    const int httpTimeout = config.getInt("DEFAULT_HTTP_TIMEOUT", std::to_string(SystemFlags::DEFAULT_HTTP_TIMEOUT).c_str());
    // A negative timeout is ignored and the previous one stays; 0 is accepted.
    if (httpTimeout >= 0) {
        SystemFlags::DEFAULT_HTTP_TIMEOUT = httpTimeout;
    }
    Shared::Platform::Window::setAllowAltEnterFullscreenToggle(config.getBool("AllowAltEnterFullscreenToggle", "false"));
}

// Each block moves a feature away from its present state when asked to. A setting left at false
// makes no call, so it does not turn VBOs or interpolation back on, nor vertical sync off.
void applyBufferSettings(int argc, char **argv, const Config &config) {
    if (config.getBool("DisableVBO", "false") || findCommandOption(argc, argv, "--disable-vbo")) {
        Shared::Graphics::Gl::setVBOSupported(false);
        printVerbose("**INFO** Disabling VBOs\n");
    }
    if (config.getBool("DisableVertexInterpolation", "false") ||
        findCommandOption(argc, argv, "--disable-vertex-interpolation")) {
        Shared::Graphics::InterpolationData::enableInterpolation = false;
        printVerbose("**INFO** Disabling Interpolation\n");
    }
    if (config.getBool("EnableVSynch", "false")) {
        Shared::Platform::Window::setVsyncRequested(true);
        printVerbose("**ENABLED OPENGL VSYNCH**\n");
    }
}

// The key alone decides, so an empty secret is shown as "***" too and the output does not reveal
// whether it is set.
std::string shownSettingValue(const std::string &key, const std::string &value) {
    return Config::isSecretKey(key) ? std::string("***") : value;
}

}}  // namespace Zorvan::Game
