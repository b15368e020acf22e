#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "global/core_data_font_callbacks.h"
#include "global/core_data_item_id.h"
#include "global/core_data_load_record.h"
#include "global/core_data_media.h"
#include "sound/random_sound_set.h"
#include "sound/static_sound.h"
#include "sound/str_sound.h"

namespace Shared { namespace Graphics {
class Font;
class Texture2D;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

class GameSettings;

// The assets that menus and matches share: widget, icon, particle, health-bar,
// logo and intro textures, the interface sounds, the water sounds, the intro
// and menu music, the twelve interface fonts, the intro, menu and battle-end
// media names, and the registry of objects that hold those fonts.
//
// Almost everything loads on first use: a getter marks its item as tried, then
// reads the file, so a file that fails is reported once and never read again
// (the getter keeps answering null, or an empty sound). Files are looked for in
// the mod's core folder, the user data folder and the data root, in that order.
//
// Textures and fonts are made in the renderer's global scope, which owns them;
// this class keeps plain pointers and gives a texture back only when its file
// failed, a font only when it replaces it. The sounds belong to this class.
//
// Main thread only, with two exceptions that load nothing: the lobby chat's
// thread asks for the highlight sound and the mod centre's task for the custom
// texture, and load() loads both before either thread can start.
class CoreData {
public:
    typedef std::function<void(const std::string &message)> MessageReporter;
    typedef std::vector<Shared::Graphics::Texture2D *> TextureList;

    // The process-wide object, made on first use; making it loads nothing.
    static CoreData &getInstance();

    CoreData();
    ~CoreData();
    CoreData(const CoreData &) = delete;
    CoreData &operator=(const CoreData &) = delete;

    // The data root for core files, ending in a separator, or empty (relative
    // to the working folder).
    static std::string getDataPath();

    // The start-up step, once the window exists: the custom widget texture and
    // the highlight sound (used by other threads), the fonts, and the media
    // names when videos can be played. Afterwards a language switch that asks
    // for it re-creates the fonts.
    void load();
    // The same in steps, for a start that shows its first screen meanwhile:
    // beginLoad, then each loadNextStep loads the next part (the texture and
    // the sound first, then one font at a time, then the media names) and
    // tells whether parts remain. Main thread only, as everything of load.
    void beginLoad();
    bool loadNextStep();
    bool hasLoadStepsLeft() const { return nextLoadStep < loadStepCount; }

    // Failed loads are reported through this; by default a message on standard
    // error and, with a display, in a message box.
    void setMessageReporter(MessageReporter reporter);

    // ---- Game-settings files (the lobbies and the automatic test) ----

    // As GameSettingsFile: fileName below the user data root; a failure raises
    // talvor_runtime_error.
    void saveGameSettingsToFile(const std::string &fileName, const GameSettings &gameSettings,
                                int advancedIndex) const;
    // As GameSettingsFile: false, with gameSettings untouched, when no readable
    // file exists; a damaged file raises talvor_runtime_error.
    bool loadGameSettingsFromFile(const std::string &fileName, GameSettings &gameSettings) const;

    // ---- Textures (null when the file failed, and always in a headless server) ----

    Shared::Graphics::Texture2D *getLogoTexture() { return getTexture(cdLogoTexture); }
    Shared::Graphics::Texture2D *getBackgroundTexture() { return getTexture(cdBackgroundTexture); }
    Shared::Graphics::Texture2D *getFireTexture() { return getTexture(cdFireTexture); }
    Shared::Graphics::Texture2D *getTeamColorTexture() { return getTexture(cdTeamColorTexture); }
    Shared::Graphics::Texture2D *getSnowTexture() { return getTexture(cdSnowTexture); }
    Shared::Graphics::Texture2D *getWaterSplashTexture() { return getTexture(cdWaterSplashTexture); }
    Shared::Graphics::Texture2D *getCustomTexture() { return getTexture(cdCustomTexture); }
    Shared::Graphics::Texture2D *getButtonSmallTexture() { return getTexture(cdButtonSmallTexture); }
    Shared::Graphics::Texture2D *getButtonBigTexture() { return getTexture(cdButtonBigTexture); }
    Shared::Graphics::Texture2D *getHorizontalLineTexture() { return getTexture(cdHorizontalLineTexture); }
    Shared::Graphics::Texture2D *getVerticalLineTexture() { return getTexture(cdVerticalLineTexture); }
    Shared::Graphics::Texture2D *getCheckBoxTexture() { return getTexture(cdCheckBoxTexture); }
    Shared::Graphics::Texture2D *getCheckedCheckBoxTexture() { return getTexture(cdCheckedCheckBoxTexture); }
    Shared::Graphics::Texture2D *getGameWinnerTexture() { return getTexture(cdGameWinnerTexture); }
    Shared::Graphics::Texture2D *getNotOnServerTexture() { return getTexture(cdNotOnServerTexture); }
    Shared::Graphics::Texture2D *getOnServerDifferentTexture() { return getTexture(cdOnServerDifferentTexture); }
    Shared::Graphics::Texture2D *getOnServerTexture() { return getTexture(cdOnServerTexture); }
    Shared::Graphics::Texture2D *getOnServerInstalledTexture() { return getTexture(cdOnServerInstalledTexture); }
    Shared::Graphics::Texture2D *getStatusReadyTexture() { return getTexture(cdStatusReadyTexture); }
    Shared::Graphics::Texture2D *getStatusNotReadyTexture() { return getTexture(cdStatusNotReadyTexture); }
    Shared::Graphics::Texture2D *getStatusBRBTexture() { return getTexture(cdStatusBRBTexture); }
    // The lobbies' icon of a player status (setting up, be right back,
    // ready); none for any other value.
    Shared::Graphics::Texture2D *getPlayerStatusTexture(int status);
    Shared::Graphics::Texture2D *getHealthbarTexture() { return getTexture(cdHealthbarTexture); }
    Shared::Graphics::Texture2D *getHealthbarBackgroundTexture() { return getTexture(cdHealthbarBackgroundTexture); }

    // Lets go of every texture and picture list, so that the next request
    // loads it again: for when the renderer scope that held them is gone (a
    // test's own renderer). Only while no other thread reads them.
    void forgetTextures();

    // For particle systems that name their texture by id: ids 1 to 7 load on
    // first use; 8 to 23 give what their own getter loaded so far (null before);
    // every other id gives null.
    Shared::Graphics::Texture2D *getTextureByItemId(CoreDataItemId id);

    // The menu pictures "logo*.*" other than "logo.tga", and "intro*.*", in the
    // order the folder lists them; a picture that failed stays as a null entry.
    std::size_t getLogoTextureExtraCount();
    // Null for a picture that failed and for an index outside the list.
    Shared::Graphics::Texture2D *getLogoTextureExtra(int index);
    const TextureList &getIntroTextures();

    // ---- Sounds (a sound whose file failed stays empty) ----

    Shared::Sound::StaticSound *getClickSoundA() { return getStaticSound(cdClickSoundA); }
    Shared::Sound::StaticSound *getClickSoundB() { return getStaticSound(cdClickSoundB); }
    Shared::Sound::StaticSound *getClickSoundC() { return getStaticSound(cdClickSoundC); }
    Shared::Sound::StaticSound *getAttentionSound() { return getStaticSound(cdAttentionSound); }
    Shared::Sound::StaticSound *getHighlightSound() { return getStaticSound(cdHighlightSound); }
    Shared::Sound::StaticSound *getSonarSound() { return getStaticSound(cdSonarSound); }
    // One of the six water sounds at random, never the same twice in a row.
    Shared::Sound::StaticSound *getWaterSound();
    void cleanupWaterSounds();

    // The intro music continues with the menu music, which loops. The folder and
    // file names come from "data/core/menu/menu.xml" when it has an "intro"
    // element; a damaged or missing menu.xml, or names that reach outside the
    // core folder, raise talvor_runtime_error out of the first call.
    Shared::Sound::StrSound *getIntroMusic();
    Shared::Sound::StrSound *getMenuMusic();

    // ---- Media names (empty when none was found) ----

    bool hasIntroVideoFilename() const { return !media.getIntroVideoFilename().empty(); }
    bool hasMainMenuVideoFilename() const { return !media.getMainMenuVideoFilename().empty(); }
    std::string getIntroVideoFilename() const { return media.getIntroVideoFilename(); }
    std::string getIntroVideoFilenameFallback() const { return media.getIntroVideoFilenameFallback(); }
    std::string getMainMenuVideoFilename() const { return media.getMainMenuVideoFilename(); }
    std::string getMainMenuVideoFilenameFallback() const { return media.getMainMenuVideoFilenameFallback(); }
    std::string getBattleEndWinVideoFilename() const { return media.getBattleEndWinVideoFilename(); }
    std::string getBattleEndWinVideoFilenameFallback() const { return media.getBattleEndWinVideoFilenameFallback(); }
    std::string getBattleEndWinMusicFilename() const { return media.getBattleEndWinMusicFilename(); }
    std::string getBattleEndLoseVideoFilename() const { return media.getBattleEndLoseVideoFilename(); }
    std::string getBattleEndLoseVideoFilenameFallback() const { return media.getBattleEndLoseVideoFilenameFallback(); }
    std::string getBattleEndLoseMusicFilename() const { return media.getBattleEndLoseMusicFilename(); }

    // ---- Fonts (null before loadFonts, and always in a headless server) ----

    // Creates or replaces all twelve fonts from the settings and the current
    // language. A missing font setting raises the settings error; the fonts made
    // before it stay.
    void loadFonts();
    // Lets go of the fonts (null again) when the renderer scope that made
    // them is gone (a test's own renderer), as forgetTextures does.
    void forgetFonts() { fonts.fill(nullptr); }
    // The size of a font of base size: scaled to the screen height and bounded
    // below by 10 in the legacy font mode, moved by "FontSizeAdjustment", and
    // outside the legacy mode moved by the font module's base size.
    int computeFontSize(int baseSize) const;

    Shared::Graphics::Font *getDisplayFont() const { return fonts[fontDisplay]; }
    Shared::Graphics::Font *getMenuFontNormal() const { return fonts[fontMenuNormal]; }
    Shared::Graphics::Font *getDisplayFontSmall() const { return fonts[fontDisplaySmall]; }
    Shared::Graphics::Font *getMenuFontBig() const { return fonts[fontMenuBig]; }
    Shared::Graphics::Font *getMenuFontVeryBig() const { return fonts[fontMenuVeryBig]; }
    Shared::Graphics::Font *getConsoleFont() const { return fonts[fontConsole]; }
    Shared::Graphics::Font *getDisplayFont3D() const { return fonts[fontDisplay3D]; }
    Shared::Graphics::Font *getMenuFontNormal3D() const { return fonts[fontMenuNormal3D]; }
    Shared::Graphics::Font *getDisplayFontSmall3D() const { return fonts[fontDisplaySmall3D]; }
    Shared::Graphics::Font *getMenuFontBig3D() const { return fonts[fontMenuBig3D]; }
    Shared::Graphics::Font *getMenuFontVeryBig3D() const { return fonts[fontMenuVeryBig3D]; }
    Shared::Graphics::Font *getConsoleFont3D() const { return fonts[fontConsole3D]; }
    // The font of the given unique id ("menuFontBig", "menuFontBig3D"...),
    // or null.
    Shared::Graphics::Font *findFont(const std::string &fontUniqueId) const;

    // Holders of these fonts register under an entity name of their own and
    // unregister it before they are destroyed; see CoreDataFontCallbacks.
    void registerFontChangedCallback(const std::string &entityName,
                                     Shared::Graphics::FontChangedCallbackInterface *callback);
    void unregisterFontChangedCallback(const std::string &entityName);

private:
    enum FontIndex {
        fontDisplay, fontMenuNormal, fontDisplaySmall, fontMenuBig, fontMenuVeryBig, fontConsole,
        fontDisplay3D, fontMenuNormal3D, fontDisplaySmall3D, fontMenuBig3D, fontMenuVeryBig3D, fontConsole3D,
        fontCount
    };
    struct FontRole;
    static const std::size_t staticSoundCount = cdSonarSound - cdClickSoundA + 1;
    static const int fontRoleCount = 6;
    // The texture and the sound, a font each, the media names.
    static const int loadStepCount = 1 + 2 * fontRoleCount + 1;

    Shared::Graphics::Texture2D *getTexture(CoreDataItemId id);
    void loadTextureIfRequired(Shared::Graphics::Texture2D *&slot, const std::string &dataRoot,
                               const std::string &path, CoreDataItemId id, bool mipmap, bool alphaFormat,
                               bool finalPath, bool compressionDisabled);
    void loadPictureList(CoreDataItemId id, const char *pattern, const char *skippedName, TextureList &list);
    void loadPictures(const std::string &root, const std::string &dataRoot, const char *pattern,
                      const char *skippedName, TextureList &list);

    Shared::Sound::StaticSound *getStaticSound(CoreDataItemId id);
    void loadMusicIfRequired();
    void openMusic(const std::string &dataRoot, const std::string &folder, const std::string &introFile,
                   const std::string &menuFile);

    static const FontRole &fontRole(int index);
    // The role's first font, or with secondOfPair its second.
    void loadFontOfRole(const FontRole &role, bool secondOfPair);
    Shared::Graphics::Font *loadFont(Shared::Graphics::Font *current, const std::string &legacyName, int size,
                                     const char *typeKey, const char *familyKey, const char *uniqueId);
    void triggerFontChangedCallbacks(const std::string &fontUniqueId, Shared::Graphics::Font *font);
    static void reloadSharedFonts();
    // The renderer that made the shared textures freed them.
    static void forgetSharedTextures();

    void report(const std::string &message) const;

    CoreDataLoadRecord itemLoadAttempted;
    Shared::Sound::StrSound introMusic;
    Shared::Sound::StrSound menuMusic;
    // Click A, B and C, attention, highlight, sonar: indexed by id - cdClickSoundA.
    std::array<Shared::Sound::StaticSound, staticSoundCount> staticSounds;
    RandomSoundSet waterSounds;
    // Indexed by id; entry 0 is unused.
    std::array<Shared::Graphics::Texture2D *, cdHealthbarBackgroundTexture + 1> textures;
    TextureList logoTextureExtra;
    TextureList introTextures;
    std::array<Shared::Graphics::Font *, fontCount> fonts;
    CoreDataMedia media;
    CoreDataFontCallbacks registeredFontChangedCallbacks;
    MessageReporter messageReporter;
    bool fontReloaderInstalled = false;
    // No step is left before a load begins.
    int nextLoadStep = loadStepCount;
    bool releaseHookInstalled = false;
};

}}  // namespace Zorvan::Game
