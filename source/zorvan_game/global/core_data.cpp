/*
 * Loads the textures, sounds, music and fonts that the whole program shares, and hands out
 * pointers to them. Textures, sounds and music are read on first request: a getter marks its item
 * as attempted before it loads, so a file that fails is reported once and not tried again on every
 * call. load() walks numbered steps that preload a few items and make the fonts, and a caller that
 * wants to draw in between can call beginLoad() and then loadNextStep() itself. Textures and fonts
 * belong to the global scope of the current renderer, so a hook empties the texture slots when
 * that scope goes, while sounds and music belong to this object. Fonts are made again on a
 * language switch, and registered callbacks are told of each replacement.
 */
#include "global/core_data.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "facilities/game_constants.h"
#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/core_data_files.h"
#include "global/game_settings.h"
#include "global/game_settings_file.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "graphics/video_player.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "platform/win32/platform_services.h"
#include "util/conversion.h"
#include "util/headless_mode.h"
#include "util/path_component.h"
#include "util/properties.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_tree.h"

using Shared::Graphics::Font;
using Shared::Graphics::Texture;
using Shared::Graphics::Texture2D;
using Shared::Platform::talvor_runtime_error;
using Shared::Sound::StaticSound;
using Shared::Sound::StrSound;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// How each single texture item is read: its file below a core folder and the
// upload options it needs.
struct TextureItem {
    // Holds the address of the folder text, not a copy, so the table does not depend on that
    // string being constructed before it. Entry 0 has a null folder and must never be looked up.
    const std::string *folder;
    const char *file;
    bool mipmap;
    bool alphaFormat;  // one alpha component per pixel (particles)
    bool compressionDisabled;
};

// Indexed by CoreDataItemId; entry 0 is unused.
const TextureItem textureItems[cdHealthbarBackgroundTexture + 1] = {
    {nullptr, "", false, false, false},
    {&coreMenuTexturesFolder, "logo.tga", false, false, false},
    {&coreMenuTexturesFolder, "back.tga", false, false, false},
    {&coreMiscTexturesFolder, "fire_particle.tga", true, true, false},
    {&coreMiscTexturesFolder, "team_color_texture.tga", true, true, false},
    {&coreMiscTexturesFolder, "snow_particle.tga", false, true, false},
    {&coreMiscTexturesFolder, "water_splash.tga", true, true, false},
    {&coreMenuTexturesFolder, "custom_texture.tga", true, false, false},
    {&coreMenuTexturesFolder, "button_small.tga", true, false, true},
    {&coreMenuTexturesFolder, "button_big.tga", true, false, true},
    {&coreMenuTexturesFolder, "line_horizontal.tga", true, false, true},
    {&coreMenuTexturesFolder, "line_vertical.tga", true, false, true},
    {&coreMenuTexturesFolder, "checkbox.tga", true, false, true},
    {&coreMenuTexturesFolder, "checkbox_checked.tga", true, false, true},
    {&coreMiscTexturesFolder, "game_winner.png", true, false, true},
    {&coreMenuTexturesFolder, "not_on_server.tga", true, false, false},
    {&coreMenuTexturesFolder, "on_server_different.tga", true, false, false},
    {&coreMenuTexturesFolder, "on_server.tga", true, false, false},
    {&coreMenuTexturesFolder, "on_server_installed.tga", true, false, false},
    {&coreMenuTexturesFolder, "status_ready.png", true, false, false},
    {&coreMenuTexturesFolder, "status_notready.png", true, false, false},
    {&coreMenuTexturesFolder, "status_brb.png", true, false, false},
    {&coreMiscTexturesFolder, "healthbar.png", true, false, true},
    {&coreMiscTexturesFolder, "healthbarBackground.png", true, false, true},
};

// Click A, B and C, attention, highlight, sonar, below the menu sound folder.
const char *const staticSoundFiles[] = {"click_a.wav", "click_b.wav", "click_c.wav",
                                        "attention.wav", "highlight.wav", "sonar.wav"};

// The files are numbered from 0, so six sounds are water0.wav to water5.wav.
const int waterSoundCount = 6;

// Below the core folder: the TrueType files the font settings name.
const char *const coreFontsSubfolder = "fonts/";

// The music of the intro and the menus when menu.xml names none.
const char *const defaultMusicFolder = "/menu/music/";
const char *const defaultIntroMusicFile = "intro_music.ogg";
const char *const defaultMenuMusicFile = "menu_music.ogg";

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// The reporter a new CoreData starts with. The headless flag is read at each message, so setting
// it after construction still takes effect.
void printAndShow(const std::string &message) {
    Shared::Platform::printAndShowMessage(message, Shared::Util::headlessMode);
}

// A value of menu.xml, which mods replace: the music folder must stay below the
// core folder and each music file must be a file of that folder.
std::string checkedMusicFolder(const std::string &folder) {
    // The slashes are stripped from a copy for the check alone: "/menu/music/" is tested as
    // "menu/music". A folder made of nothing but slashes, or an empty one, leaves no steps to test
    // and is accepted as the core folder itself.
    std::string steps = folder;
    while (!steps.empty() && (steps.front() == '/' || steps.front() == '\\')) steps.erase(0, 1);
    while (!steps.empty() && (steps.back() == '/' || steps.back() == '\\')) steps.pop_back();
    if (!steps.empty() && !Shared::Util::isSafeRelativePath(steps)) {
        throw talvor_runtime_error("menu.xml: music folder [" + folder + "] leaves the core data folder");
    }
    // Returned with its slashes, because openMusic() joins folder and file name without adding a
    // separator.
    return folder;
}

std::string checkedMusicFile(const std::string &file) {
    if (!Shared::Util::isSafePathComponent(file)) {
        throw talvor_runtime_error("menu.xml: music file [" + file + "] is not a single file name");
    }
    return file;
}

std::string musicValue(const Shared::Xml::XmlNode *intro, const char *child) {
    return intro->getChild(child)->getAttribute("value")->getPortableValue();
}

// An int product or sum of settings and language texts, kept in range: a
// language file is outside text and may hold any number.
int clampToInt(int64_t value) {
    // Callers compute in 64 bits and narrow here, so 3000000000 becomes 2147483647 and does not
    // wrap to a negative number.
    return static_cast<int>(
        Shared::Util::clampInt64(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Null when no renderer is current; the users below test for that and then make no texture or
// font.
ScopedResourceRenderer *renderer() { return ScopedResourceRenderer::getCurrent(); }

}  // namespace

// The settings and texts of one font role, with the members it fills.
struct CoreData::FontRole {
    // The prefix, postfix and base size keys are looked up twice, first in the settings and then
    // in the language, whose text wins.
    const char *prefixKey;
    const char *postfixKey;
    const char *baseSizeKey;
    // Names the setting that gives the font file, while familyKey names the one that gives the
    // font family, which may be absent.
    const char *typeKey;
    const char *familyKey;
    FontIndex font2D;
    FontIndex font3D;
    // The ids under which findFont() and the font callbacks know the two fonts. They must differ
    // between all roles, since a search stops at the first match.
    const char *uniqueId2D;
    const char *uniqueId3D;
    const char *nameLabel;  // the words of the debug line
    const char *sizeLabel;
};

// ---- Instance ----

CoreData &CoreData::getInstance() {
    // Built on first use and destroyed at process exit, which is why the destructor has to take
    // back the hooks that lead here.
    static CoreData instance;
    return instance;
}

void CoreData::saveGameSettingsToFile(const std::string &fileName, const GameSettings &gameSettings,
                                      int advancedIndex) const {
    GameSettingsFile::saveGameSettingsToFile(fileName, gameSettings, advancedIndex);
}

bool CoreData::loadGameSettingsFromFile(const std::string &fileName, GameSettings &gameSettings) const {
    return GameSettingsFile::loadGameSettingsFromFile(fileName, gameSettings);
}

CoreData::CoreData() : messageReporter(printAndShow) {
    // The loaders take null to mean "not loaded", so the slots need a defined value before the
    // first request.
    textures.fill(nullptr);
    fonts.fill(nullptr);
}

CoreData::~CoreData() {
    // Both hooks are process-wide and call getInstance(), so they must not outlive the shared
    // object. The flags are set on that object alone; destroying any other CoreData leaves its
    // hooks in place.
    if (fontReloaderInstalled) {
        Lang::setFontReloader(nullptr);
    }
    if (releaseHookInstalled) {
        ScopedResourceRenderer::setGlobalScopeReleasedHook(nullptr);
    }
    cleanupWaterSounds();
}

std::string CoreData::getDataPath() {
    std::string path = getGameReadWritePath(gamePathKindData);
    // An empty path stays empty: adding the slash would turn a path relative to the working folder
    // into the root of the file system.
    if (!path.empty()) {
        Shared::PlatformCommon::ensureTrailingSlash(path);
    }
    return path;
}

// An empty reporter is allowed and silences the messages, as report() tests it before the call.
void CoreData::setMessageReporter(MessageReporter reporter) { messageReporter = std::move(reporter); }

void CoreData::report(const std::string &message) const {
    if (messageReporter) {
        messageReporter(message);
    }
}

void CoreData::load() {
    // Calling load() a second time makes the fonts again, but textures and sounds that were
    // already attempted are left as they are.
    beginLoad();
    while (loadNextStep()) {
    }
}

void CoreData::beginLoad() { nextLoadStep = 0; }

bool CoreData::loadNextStep() {
    if (!hasLoadStepsLeft()) return false;
    // The counter moves on before the work is done, so after an exception the next call continues
    // with the following step and does not repeat the failed one.
    const int step = nextLoadStep++;
    // Step 0 preloads, the next 2 * fontRoleCount steps make one font each, and what follows is
    // the media step.
    const int lastFontStep = 2 * fontRoleCount;
    if (step == 0) {
        // Asked for by the mod centre's task and the lobby chat's thread:
        // loaded first, before either can run, so that they only ever read them.
        getCustomTexture();
        getHighlightSound();
        // From the first step on, a language switch makes every font again;
        // the steps still to come make theirs in the new language.
        if (this == &getInstance()) {
            Lang::setFontReloader(&CoreData::reloadSharedFonts);
            fontReloaderInstalled = true;
        }
    } else if (step <= lastFontStep) {
        // Odd steps make the first font of a role and even steps the second: step 1 is role 0
        // first, step 2 is role 0 second, step 3 is role 1 first.
        loadFontOfRole(fontRole((step - 1) / 2), (step - 1) % 2 == 1);
    } else if (!Shared::Util::headlessMode && Shared::Graphics::VideoPlayer::hasBackEnd()) {
        media.load(getDataPath());
    }
    return hasLoadStepsLeft();
}

// ---- Textures ----

Texture2D *CoreData::getTexture(CoreDataItemId id) {
    // A reference, so that the loader fills the array entry itself. The id must lie between 1 and
    // cdHealthbarBackgroundTexture, as it indexes both tables unchecked.
    Texture2D *&slot = textures[id];
    // Testing the mark here as well avoids building the paths on every request for a texture that
    // failed earlier.
    if (slot == nullptr && !itemLoadAttempted.wasAttempted(id)) {
        const TextureItem &item = textureItems[id];
        loadTextureIfRequired(slot, getDataPath(), *item.folder + item.file, id, item.mipmap, item.alphaFormat,
                              false, item.compressionDisabled);
    }
    return slot;
}

void CoreData::loadTextureIfRequired(Texture2D *&slot, const std::string &dataRoot, const std::string &path,
                                     CoreDataItemId id, bool mipmap, bool alphaFormat, bool finalPath,
                                     bool compressionDisabled) {
    // The mark is set before the renderer is looked up, so a request made without a renderer
    // counts as an attempt too, and the slot stays null until forgetTextures() clears the mark.
    if (slot != nullptr || !itemLoadAttempted.markAttempted(id)) {
        return;
    }
    ScopedResourceRenderer *const target = renderer();
    Texture2D *const texture = target != nullptr ? target->newTexture2D(rsGlobal) : nullptr;
    slot = texture;
    if (texture == nullptr) {
        return;
    }
    // The renderer's global scope owns the texture: when it goes, the slots
    // must not keep pointing at it.
    if (!releaseHookInstalled && this == &getInstance()) {
        // The hook is a static function that acts on the shared object, so another CoreData must
        // not install it.
        ScopedResourceRenderer::setGlobalScopeReleasedHook(&CoreData::forgetSharedTextures);
        releaseHookInstalled = true;
    }
    // These options are set before load() and initTexture(), so that they are in place when the
    // picture is read and set up.
    texture->setCompressionDisabled(compressionDisabled);
    texture->setMipmap(mipmap);
    if (alphaFormat) {
        texture->setFormat(Texture::alpha);
        // A particle texture keeps one component per pixel, and the pixmap has to be told so
        // before the file fills it.
        texture->getPixmap()->initComponents(1);
    }
    try {
        // A final path is used as it stands; any other is taken relative to the core data and
        // resolved against the data root and a mod's replacement core folder.
        texture->load(finalPath ? path : getGameCustomCoreDataPath(dataRoot, path));
        texture->setTextureSystemId(id);
        target->initTexture(rsGlobal, texture);
    } catch (const talvor_runtime_error &error) {
        report(error.what());
        // The half-made texture goes back to its owner, and the slot is cleared so that nobody
        // receives the ended pointer. The attempt mark stays.
        target->endTexture(rsGlobal, texture, false);
        slot = nullptr;
    }
}

void CoreData::forgetSharedTextures() { getInstance().forgetTextures(); }

// Deletes nothing, because the renderer's scope owns the textures. Clearing the marks along with
// the pointers is what lets the next request load them again under a new renderer.
void CoreData::forgetTextures() {
    for (CoreDataItemId id = 0; id < static_cast<CoreDataItemId>(textures.size()); ++id) {
        textures[id] = nullptr;
        itemLoadAttempted.forget(id);
    }
    // The picture lists carry marks of their own, which must be cleared together with the lists,
    // or they would stay empty for good.
    logoTextureExtra.clear();
    introTextures.clear();
    itemLoadAttempted.forget(cdLogoTextureExtra);
    itemLoadAttempted.forget(cdIntroTextures);
}

Texture2D *CoreData::getTextureByItemId(CoreDataItemId id) {
    // Ids up to cdCustomTexture are loaded on demand. The later ones are handed out as they stand,
    // so the result is null until their own getter has loaded them.
    if (id >= cdLogoTexture && id <= cdCustomTexture) {
        return getTexture(id);
    }
    if (id > cdCustomTexture && id <= cdHealthbarBackgroundTexture) {
        return textures[id];
    }
    return nullptr;
}

void CoreData::loadPictures(const std::string &root, const std::string &dataRoot, const char *pattern,
                            const char *skippedName, TextureList &list) {
    std::vector<std::string> names;
    Shared::PlatformCommon::findAll(root + coreMenuTexturesFolder + pattern, names, false, false);
    for (const std::string &name : names) {
        if (skippedName != nullptr && name == skippedName) {
            continue;
        }
        Texture2D *picture = nullptr;
        // The pictures all pass cdNoItem, as they have no slot of their own; the mark of the whole
        // list, set in loadPictureList(), is what keeps them from being read twice. The path is
        // final because root is already resolved.
        loadTextureIfRequired(picture, dataRoot, root + coreMenuTexturesFolder + name, cdNoItem, true, false, true,
                              false);
        // A picture that failed is added as null, so positions follow the files found and users of
        // the list must test each entry.
        list.push_back(picture);
    }
}

void CoreData::loadPictureList(CoreDataItemId id, const char *pattern, const char *skippedName,
                               TextureList &list) {
    if (!itemLoadAttempted.markAttempted(id)) {
        return;
    }
    const std::string dataRoot = getDataPath();
    list.clear();
    loadPictures(getGameCustomCoreDataPath(dataRoot, ""), dataRoot, pattern, skippedName, list);
    // The two folders are never mixed: one matching picture in the custom core folder is enough to
    // leave out all those of the data root.
    if (list.empty()) {
        loadPictures(dataRoot, dataRoot, pattern, skippedName, list);
    }
}

std::size_t CoreData::getLogoTextureExtraCount() {
    // The pattern also matches the main logo, which has its own slot and is therefore skipped by
    // name.
    loadPictureList(cdLogoTextureExtra, "logo*.*", "logo.tga", logoTextureExtra);
    return logoTextureExtra.size();
}

Texture2D *CoreData::getLogoTextureExtra(int index) {
    const std::size_t count = getLogoTextureExtraCount();
    // With two extra logos, indexes 0 and 1 are valid, and -1 or 2 gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
        return nullptr;
    }
    return logoTextureExtra[index];
}

const CoreData::TextureList &CoreData::getIntroTextures() {
    loadPictureList(cdIntroTextures, "intro*.*", nullptr, introTextures);
    // Refers to the member itself, which forgetTextures() empties, so its pictures must not be
    // kept beyond the renderer's global scope.
    return introTextures;
}

// ---- Sounds ----

StaticSound *CoreData::getStaticSound(CoreDataItemId id) {
    // The sound ids must be consecutive and in the order of staticSoundFiles: cdClickSoundA + 3
    // gives index 3, "attention.wav". The id is not checked.
    const std::size_t index = static_cast<std::size_t>(id - cdClickSoundA);
    StaticSound &sound = staticSounds[index];
    if (itemLoadAttempted.markAttempted(id)) {
        try {
            sound.load(getGameCustomCoreDataPath(getDataPath(), coreMenuSoundFolder + staticSoundFiles[index]));
        } catch (const talvor_runtime_error &error) {
            report(error.what());
        }
    }
    // Never null: after a failed load the caller gets the sound object without its data.
    return &sound;
}

StaticSound *CoreData::getWaterSound() {
    if (itemLoadAttempted.markAttempted(cdWaterSounds)) {
        const std::string dataRoot = getDataPath();
        cleanupWaterSounds();
        waterSounds.resize(waterSoundCount);
        for (int i = 0; i < waterSoundCount; ++i) {
            StaticSound *sound = new StaticSound();
            // Stored before loading, so that cleanupWaterSounds() frees the sound even when load()
            // throws something not caught here.
            waterSounds.setSound(i, sound);
            try {
                sound->load(getGameCustomCoreDataPath(
                    dataRoot, coreWaterSoundsFolder + "water" + std::to_string(i) + ".wav"));
            } catch (const talvor_runtime_error &error) {
                report(error.what());
            }
        }
    }
    return waterSounds.getRandomSound();
}

// The container holds plain pointers that this class owns. Clearing it after the deletes makes a
// second call, such as the destructor's, harmless.
void CoreData::cleanupWaterSounds() {
    for (StaticSound *sound : waterSounds.getSounds()) {
        delete sound;
    }
    waterSounds.clear();
}

StrSound *CoreData::getIntroMusic() {
    loadMusicIfRequired();
    return &introMusic;
}

StrSound *CoreData::getMenuMusic() {
    loadMusicIfRequired();
    return &menuMusic;
}

void CoreData::loadMusicIfRequired() {
    // Intro and menu music share one mark, so whichever is asked for first opens both. A bad value
    // in menu.xml throws out of that first call, and later calls return streams that were not
    // opened.
    if (!itemLoadAttempted.markAttempted(cdMusic)) {
        return;
    }
    const std::string dataRoot = getDataPath();
    Shared::Xml::XmlTree menu(Shared::Xml::XmlTree::rapidXmlEngine);
    menu.load(getGameCustomCoreDataPath(dataRoot, coreMenuFolder + "menu.xml"),
              Shared::Util::Properties::buildTagReplacementMap(), false, false, false);
    std::string folder = defaultMusicFolder;
    std::string introFile = defaultIntroMusicFile;
    std::string menuFile = defaultMenuMusicFile;
    const Shared::Xml::XmlNode *root = menu.getRootNode();
    // Without an intro node the default names stay; with one, all three values are taken from it.
    if (root->hasChild("intro")) {
        const Shared::Xml::XmlNode *intro = root->getChild("intro");
        folder = checkedMusicFolder(musicValue(intro, "menu-music-path"));
        introFile = checkedMusicFile(musicValue(intro, "menu-intro-music"));
        menuFile = checkedMusicFile(musicValue(intro, "menu-music"));
    }
    openMusic(dataRoot, folder, introFile, menuFile);
}

// Each stream on its own: a missing intro piece must not silence the menus.
void CoreData::openMusic(const std::string &dataRoot, const std::string &folder, const std::string &introFile,
                         const std::string &menuFile) {
    try {
        introMusic.open(getGameCustomCoreDataPath(dataRoot, coreDataFolder + folder + introFile));
        // The intro leads into the menu music, which below names itself as its successor and so
        // repeats. The links are addresses of members, valid as long as this object.
        introMusic.setNext(&menuMusic);
    } catch (const talvor_runtime_error &error) {
        report(error.what());
    }
    try {
        menuMusic.open(getGameCustomCoreDataPath(dataRoot, coreDataFolder + folder + menuFile));
        menuMusic.setNext(&menuMusic);
    } catch (const talvor_runtime_error &error) {
        report(error.what());
    }
}

// ---- Fonts ----

int CoreData::computeFontSize(int baseSize) const {
    const Config &config = Config::getInstance();
    const bool legacy = Font::forceLegacyFonts;
    int64_t size = baseSize;
    if (legacy) {
        // Legacy fonts scale with the screen, with 1024 lines as the unit: base size 12 at height
        // 768 gives 9216 / 1024 = 9, which with no adjustment is then raised to the minimum of 10.
        // Multiplying in 64 bits keeps a huge base size from overflowing.
        size = clampToInt(size * config.getInt("ScreenHeight")) / 1024;
    }
    size += config.getInt("FontSizeAdjustment");
    if (!legacy) {
        // Other fonts ignore the screen height and have no lower limit: the size is base size plus
        // adjustment plus Font::baseSize.
        size += Font::baseSize;
    } else if (size < 10) {
        size = 10;
    }
    const int result = clampToInt(size);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem,
                                 "In [%s::%s Line: %d] fontsize original %d      calculated:%d   \n", __FILE__,
                                 __FUNCTION__, __LINE__, baseSize, result);
    }
    return result;
}

const CoreData::FontRole &CoreData::fontRole(int index) {
    // Some roles share settings: both display fonts use one prefix and postfix, as do the big and
    // very big menu fonts. The index must be below fontRoleCount and is not checked.
    static const FontRole roles[fontRoleCount] = {
        {"FontDisplayPrefix", "FontDisplayPostfix", "FontDisplayBaseSize", "FontDisplay", "FontDisplayFamily",
         fontDisplay, fontDisplay3D, "displayFont", "displayFont3D", "displayFontName", "displayFontSize"},
        {"FontDisplayPrefix", "FontDisplayPostfix", "FontDisplaySmallBaseSize", "FontSmallDisplay",
         "FontSmallDisplayFamily", fontDisplaySmall, fontDisplaySmall3D, "displayFontSmall", "displayFontSmall3D",
         "displayFontSmallName", "displayFontSmallNameSize"},
        {"FontMenuNormalPrefix", "FontMenuNormalPostfix", "FontMenuNormalBaseSize", "FontMenuNormal",
         "FontMenuNormalFamily", fontMenuNormal, fontMenuNormal3D, "menuFontNormal", "menuFontNormal3D",
         "menuFontNormalName", "menuFontNormalNameSize"},
        {"FontMenuBigPrefix", "FontMenuBigPostfix", "FontMenuBigBaseSize", "FontMenuBig", "FontMenuBigFamily",
         fontMenuBig, fontMenuBig3D, "menuFontBig", "menuFontBig3D", "menuFontNameBig", "menuFontNameBigSize"},
        {"FontMenuBigPrefix", "FontMenuBigPostfix", "FontMenuVeryBigBaseSize", "FontMenuVeryBig",
         "FontMenuVeryBigFamily", fontMenuVeryBig, fontMenuVeryBig3D, "menuFontVeryBig", "menuFontVeryBig3D",
         "menuFontNameVeryBig", "menuFontNameVeryBigSize"},
        {"FontConsolePrefix", "FontConsolePostfix", "FontConsoleBaseSize", "FontConsole", "FontConsoleFamily",
         fontConsole, fontConsole3D, "consoleFont", "consoleFont3D", "consoleFontName", "consoleFontNameSize"},
    };
    return roles[index];
}

// Does not touch the step counter, so a language switch in the middle of loading is harmless: the
// remaining steps replace the fonts made here.
void CoreData::loadFonts() {
    for (int index = 0; index < fontRoleCount; ++index) {
        loadFontOfRole(fontRole(index), false);
        loadFontOfRole(fontRole(index), true);
    }
}

void CoreData::loadFontOfRole(const FontRole &role, bool secondOfPair) {
    const Config &config = Config::getInstance();
    Lang &lang = Lang::getInstance();
    std::string prefix = config.getString(role.prefixKey);
    std::string postfix = config.getString(role.postfixKey);
    int size = computeFontSize(config.getInt(role.baseSizeKey));
    if (lang.hasString(role.prefixKey)) {
        prefix = lang.getString(role.prefixKey);
    }
    if (lang.hasString(role.postfixKey)) {
        postfix = lang.getString(role.postfixKey);
    }
    if (lang.hasString(role.baseSizeKey)) {
        // A size from the language is a base size as well and goes through the same scaling and
        // adjustment as the one from the settings.
        size = computeFontSize(Shared::Util::parseInt(lang.getString(role.baseSizeKey)));
    }
    // Legacy fonts are named by a text with the size inside: prefix "a-", size 12 and postfix "-b"
    // give "a-12-b".
    const std::string legacyName = prefix + std::to_string(size) + postfix;
    if (!secondOfPair) {
        fonts[role.font2D] =
            loadFont(fonts[role.font2D], legacyName, size, role.typeKey, role.familyKey, role.uniqueId2D);
        return;
    }
    fonts[role.font3D] =
        loadFont(fonts[role.font3D], legacyName, size, role.typeKey, role.familyKey, role.uniqueId3D);
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] %s = [%s] %s = %d\n", __FILE__,
                                 __FUNCTION__, __LINE__, role.nameLabel, legacyName.c_str(), role.sizeLabel, size);
    }
}

Font *CoreData::loadFont(Font *current, const std::string &legacyName, int size, const char *typeKey,
                         const char *familyKey, const char *uniqueId) {
    ScopedResourceRenderer *const target = renderer();
    if (current != nullptr) {
        // Copied before the font is ended, as the id cannot be read from it afterwards.
        const std::string oldId = current->getFontUniqueId();
        // Holders drop the old pointer before the font is freed.
        triggerFontChangedCallbacks(oldId, nullptr);
        if (target != nullptr) {
            target->endFont(current, rsGlobal, false);
        }
    }
    Font *font = nullptr;
    if (target != nullptr) {
        // One switch decides for both slots of a role, so the slot names do not tell which kind of
        // font they hold.
        font = font3DRenderingEnabled ? target->newFont3D(rsGlobal) : target->newFont(rsGlobal);
    }
    if (font == nullptr) {
        return nullptr;
    }
    const std::string fontFile = coreFileFromSetting(typeKey, coreDataFolder + coreFontsSubfolder, getDataPath());
    font->setType(legacyName, fontFile, Config::getInstance().getString(familyKey, ""));
    font->setSize(size);
    font->setWidth(700);
    font->setFontUniqueId(uniqueId);
    // A font made after its renderer scope began is not set up by the scope
    // (the legacy fonts' lists); setting up twice does nothing.
    font->init();
    // Sent last, when type, size and id are set and init() has run, so holders get a usable font.
    // A callback must take the pointer it is given, because the caller stores it in its slot after
    // this function returns.
    triggerFontChangedCallbacks(uniqueId, font);
    return font;
}

Font *CoreData::findFont(const std::string &fontUniqueId) const {
    for (Font *font : fonts) {
        // Slots are null before their load step and when there was no renderer, so they are
        // skipped.
        if (font != nullptr && font->getFontUniqueId() == fontUniqueId) return font;
    }
    return nullptr;
}

void CoreData::registerFontChangedCallback(const std::string &entityName,
                                           Shared::Graphics::FontChangedCallbackInterface *callback) {
    registeredFontChangedCallbacks.registerCallback(entityName, callback);
}

// A registered object has to be removed under the name it was registered with before it is
// destroyed, since each font change calls through the plain pointer.
void CoreData::unregisterFontChangedCallback(const std::string &entityName) {
    registeredFontChangedCallbacks.unregisterCallback(entityName);
}

void CoreData::triggerFontChangedCallbacks(const std::string &fontUniqueId, Font *font) {
    registeredFontChangedCallbacks.trigger(fontUniqueId, font);
}

// Static so that Lang can be given it as a plain function; it therefore always renews the fonts of
// the shared object.
void CoreData::reloadSharedFonts() { getInstance().loadFonts(); }

Shared::Graphics::Texture2D *CoreData::getPlayerStatusTexture(int status) {
    switch (status) {
    case npstSetup:
        return getStatusNotReadyTexture();
    case npstBeRightBack:
        return getStatusBRBTexture();
    case npstReady:
        return getStatusReadyTexture();
    // A status without a picture gives null, which the caller has to expect.
    default:
        return nullptr;
    }
}

}}  // namespace Zorvan::Game
