#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/script/unit_highlight.h"
#include "global/config_change_watch.h"
#include "global/translated_texts.h"
#include "graphics/console_rows.h"
#include "graphics/gl/base_renderer.h"
#include "graphics/rasterizer_handoff.h"
#include "graphics/renderer_interface.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/terrain_batch_cache.h"
#include "graphics/texture.h"
#include "graphics/vec.h"
#include "graphics/video_loading_callback_interface.h"
#include "graphics/visible_area_cache.h"
#include "graphics/world_mark_targets.h"
#include "platform/common/simple_task_thread.h"
#include "platform/sdl/mutex.h"

namespace Shared { namespace Graphics {
class BaseColorPickEntity;
class Camera;
class Font;
class Font2D;
class Font3D;
class FontManager;
class FontMetrics;
class Model;
class ModelManager;
class ModelRenderer;
class ParticleManager;
class ParticleOwner;
class ParticleRenderer;
class ParticleSystem;
class Pixmap2D;
class TextRenderer;
class TextRenderer2D;
class TextRenderer3D;
class Texture2D;
class Texture3D;
class TextureManager;
namespace Gl {
class ModelRendererGl;
}
}}  // namespace Shared::Graphics

namespace Shared { namespace Map {
class MapPreview;
}}  // namespace Shared::Map

namespace Shared { namespace Platform {
class WindowGl;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class ChatManager;
class Console;
class Display;
class Faction;
class Game;
class GameCamera;
class GraphicButton;
class GraphicCheckBox;
class GraphicComboBox;
class GraphicLabel;
class GraphicLine;
class GraphicListBox;
class GraphicMessageBox;
class GraphicScrollBar;
class PopupMenu;
class MainMenu;
class MenuBackdrop;
class Object;
class Program;
class ResourceType;
class Selection;
class Unit;
class UnitType;
struct ConsoleLineInfo;
struct NetworkMarkedCell;

enum ShadowMode { shadowsDisabled = 0, shadowsProjected = 1, shadowsShadowMapping = 2 };

// The game's one OpenGL renderer. It owns every graphics resource of the run in
// three scopes (global for the whole run, menu while the intro and the menus
// show, game for one match), each with its own model, texture, font and
// particle manager; program states open and close their scope:
//   Program start-up: getInstance, setProgram, init ... cleanup at program end;
//   intro and main menu: initMenu ... endMenu;
//   a match: initGame ... endGame(false) when it ends, endGame(true) when the
//   match object goes (endScenario + initGame between scenarios of a chain).
// It draws text and 2D primitives in the virtual 1000 x 750 screen and writes
// screenshots on a task thread of its own. Everything but the screenshot
// writer and texture preloading runs on the main thread; headless, it makes no
// graphics objects and its drawing operations return at once.
class Renderer : public Shared::Graphics::RendererInterface,
                 public ScopedResourceRenderer,
                 public Shared::Graphics::BaseRenderer,
                 public Shared::PlatformCommon::SimpleTaskCallbackInterface,
                 public Shared::Graphics::VideoLoadingCallbackInterface {
public:
    // Progress-bar colours.
    static const Shared::Graphics::Vec4f progressBarFilledLeft;
    static const Shared::Graphics::Vec4f progressBarFilledRight;
    static const Shared::Graphics::Vec4f progressBarEmptyLeft;
    static const Shared::Graphics::Vec4f progressBarEmptyRight;
    // Screenshots waiting for the writer beyond which a full-size shot (the
    // screenshot key's) is refused: the writer manages far fewer files a second
    // than a held key asks for, and every queued shot holds a whole frame.
    static constexpr size_t maxQueuedScreenshots = 16;
    // How long the clean-up goes on writing shots still queued (a saved
    // game's thumbnail among them) before it discards the rest.
    static constexpr int64_t screenshotCleanupMillis = 3000;

    // The process-wide renderer, built on first use from the game settings
    // ("FactoryGraphics", "ConsoleMaxLines" ...) and destroyed at process exit.
    static Renderer &getInstance();
    // The renderer whose init has run and that is not cleaned up yet, or null:
    // code that may run without a window (content loading in tools, tests and
    // a headless host) draws only when there is one. Never builds the renderer.
    static Renderer *getInitialised();

    // Tests build renderers of their own; the game uses getInstance.
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // The program and the window whose gamma the settings set. Stored before
    // init, which needs the program.
    void setProgram(Program *newProgram) { program = newProgram; }
    void setGammaWindow(Shared::Platform::WindowGl *window) { gammaWindow = window; }

    // Scope entry points.
    void init();
    void initMenu(MainMenu *menu);
    void endMenu();
    void initGame(Game *newGame, GameCamera *newCamera);
    void endScenario();
    void endGame(bool isFinalEnd);
    void cleanup();
    bool isEnded() const { return rendererEnded; }

    // Settings and driver capabilities.
    void loadConfig();
    void autoConfig();
    void checkGlCaps() const;
    void checkGlOptionalCaps() const;
    static void checkExtension(const std::string &extension, const std::string &feature);
    static std::string shadowsToStr(ShadowMode shadowMode);
    static ShadowMode strToShadows(const std::string &text);
    static Shared::Graphics::Texture::FilterType strToTextureFilter(const std::string &text);

    // The driver report: vendor, version and limits; the extension lists.
    std::string getGlInfo() const;
    std::string getGlMoreInfo() const;
    // A text with "\n   " after each space that follows at least 121 characters
    // since the last break.
    static std::string wrapExtensionText(const std::string &text);

    // Scoped resources (Shared::Graphics::RendererInterface and
    // ScopedResourceRenderer): null creators and no-ops headless.
    Shared::Graphics::Texture2D *newTexture2D(ResourceScope scope) override;
    Shared::Graphics::Texture3D *newTexture3D(ResourceScope scope) override;
    Shared::Graphics::Model *newModel(ResourceScope scope, const std::string &path, bool deletePixMapAfterLoad,
                                      Shared::Graphics::GraphicsFactory::LoadedFiles *loadedFileList,
                                      std::string *sourceLoader) override;
    Shared::Graphics::Font2D *newFont2D(ResourceScope scope);
    Shared::Graphics::Font *newFont3D(ResourceScope scope) override;
    Shared::Graphics::Font *newFont(ResourceScope scope) override;
    void initTexture(ResourceScope scope, Shared::Graphics::Texture *texture) override;
    // In the global scope also forgets the shared texture cache's entry.
    void endTexture(ResourceScope scope, Shared::Graphics::Texture *texture, bool mustExistInList) override;
    void endModel(ResourceScope scope, Shared::Graphics::Model *model, bool mustExistInList);
    void endFont(Shared::Graphics::Font *font, ResourceScope scope, bool mustExistInList) override;
    // Pixel bytes of one scope's textures, or of all for rsCount (3).
    uint64_t getTexturesMemorySize(int scope) const;
    void reinitTextures();

    // The shared texture of a picture file, read once per run into the global
    // scope: preloadTexture only reads the picture (safe from the checksum
    // pre-cache thread), findTexture also uploads it (main thread).
    Shared::Graphics::Texture2D *preloadTexture(const std::string &path);
    Shared::Graphics::Texture2D *findTexture(const std::string &path);

    // Frame operations.
    void clearBuffers();
    void clearZBuffer();
    void swapBuffers();
    void reset2d();
    void reset3d();
    void reset3dMenu();
    void setupMenu3d(MainMenu *menu);
    void setupGame3d();
    void init3dList();

    // The scenes outside a match (renderer_menu_scene.cpp): the menu
    // camera's model-view matrix; the menu backdrop; the intro's models. The
    // backdrop's character row is drawn only while the camera is within 3
    // units of its about position, and refills the screen positions kept
    // under characterScreenPositionCacheName.
    static const char *const characterScreenPositionCacheName;
    void loadCameraMatrix(const Shared::Graphics::Camera &camera);
    void renderMenuScene(const MenuBackdrop &backdrop);
    void renderIntroModels(const Shared::Graphics::Camera &camera, float fade, Shared::Graphics::Model *mainModel,
                           const std::vector<Shared::Graphics::Model *> &models,
                           const Shared::Graphics::Vec3f &position, float animation);

    // Particle systems of a scope.
    void manageParticleSystem(Shared::Graphics::ParticleSystem *particleSystem, ResourceScope scope);
    void queueParticleSystem(Shared::Graphics::ParticleSystem *particleSystem, ResourceScope scope);
    void cleanupParticleSystems(std::vector<Shared::Graphics::ParticleSystem *> &particleSystems,
                                ResourceScope scope);
    void cleanupUnitParticleSystems(Shared::Graphics::ParticleOwner *owner, ResourceScope scope);
    void updateParticleManager(ResourceScope scope, int renderFps = -1);
    bool hasParticleSystem(const Shared::Graphics::ParticleSystem *particleSystem, ResourceScope scope) const;
    std::vector<std::pair<Shared::Graphics::ParticleSystem *, ResourceScope>> takeDeferredParticleSystems();

    // 2D drawing, in the virtual screen's orthographic coordinates.
    void render2dMenuSetup();
    void renderText(const std::string &text, Shared::Graphics::Font2D *font, const Shared::Graphics::Vec4f &color,
                    int x, int y, bool centered);
    void renderText(const std::string &text, Shared::Graphics::Font2D *font, const Shared::Graphics::Vec3f &color,
                    int x, int y, bool centered);
    void renderText(const std::string &text, Shared::Graphics::Font2D *font, float alpha, int x, int y,
                    bool centered);
    void renderText3D(const std::string &text, Shared::Graphics::Font3D *font, const Shared::Graphics::Vec4f &color,
                      int x, int y, bool centered);
    void renderText3D(const std::string &text, Shared::Graphics::Font3D *font,
                      const Shared::Graphics::Vec3f &color, int x, int y, bool centered);
    void renderText3D(const std::string &text, Shared::Graphics::Font3D *font, float alpha, int x, int y,
                      bool centered);
    // Alpha below 0.5 adds a black copy one unit left of and below the text.
    void renderTextShadow(const std::string &text, Shared::Graphics::Font2D *font,
                          const Shared::Graphics::Vec4f &color, int x, int y, bool centered);
    void renderTextShadow3D(const std::string &text, Shared::Graphics::Font3D *font,
                            const Shared::Graphics::Vec4f &color, int x, int y, bool centered);
    std::pair<int, int> centeredTextPosition(const std::string &text, Shared::Graphics::Font *font, int x,
                                             int y) const;
    // Negative w or h take the texture's own size.
    void renderQuad(int x, int y, int w, int h, const Shared::Graphics::Texture2D *texture);
    void renderTexturedQuad(int x, int y, int w, int h, const Shared::Graphics::Texture2D *texture, float alpha,
                            const Shared::Graphics::Vec3f *color = nullptr);
    void renderBackground(const Shared::Graphics::Texture2D *texture);
    void renderProgressBar3D(int size, int x, int y, Shared::Graphics::Font3D *font, int customWidth = -1,
                             const std::string &prefixLabel = "", bool centeredText = true, int customHeight = -1);
    void renderProgressBar(int size, int x, int y, Shared::Graphics::Font2D *font, int customWidth = -1,
                           const std::string &prefixLabel = "", bool centeredText = true);
    // A button-like box: its texture, then its text centred in it.
    void renderButtonBox(int x, int y, int w, int h, const std::string &text, bool text3D);
    // The start of a text centred in a box.
    static std::pair<int, int> computeCenteredPos(const std::string &text, Shared::Graphics::Font *font, int x,
                                                  int y, int w, int h);

    // Widgets, over render2dMenuSetup's state. Buttons, check boxes, labels,
    // list and combo boxes and scroll bars fade in with the widgets' shared
    // fade and glow with their highlight phase; message boxes and popup menus
    // keep fixed colours. Nothing is drawn for an invisible widget.
    void renderButton(const GraphicButton *button, const Shared::Graphics::Vec4f *fontColorOverride = nullptr,
                      const bool *lightedOverride = nullptr);
    void renderCheckBox(const GraphicCheckBox *checkBox);
    void renderLine(const GraphicLine *line);
    void renderLabel(const GraphicLabel *label, const Shared::Graphics::Vec4f *color = nullptr);
    void renderLabelRgb(const GraphicLabel *label, const Shared::Graphics::Vec3f *color = nullptr);
    void renderLabelWithBackground(const GraphicLabel *label);
    void renderListBox(const GraphicListBox *listBox);
    void renderComboBox(const GraphicComboBox *comboBox);
    void renderScrollBar(const GraphicScrollBar *scrollBar);
    // Takes the menu fonts first when it lacks the one the text mode needs.
    void renderMessageBox(GraphicMessageBox *messageBox);
    void renderPopupMenu(const PopupMenu *popupMenu);
    // What a label shows (of a label, or of a list or combo box's value).
    struct LabelLook;
    // Where a text starts when centred in a box, in the font's measure.
    static Shared::Graphics::Vec2f computeCenteredPos(const std::string &text, Shared::Graphics::Font *font,
                                                      Shared::Graphics::Vec2f position, int w, int h,
                                                      bool centeredW, bool centeredH);
    // 3D text inside a box, with the outline of a text-entry field.
    void renderTextBoundingBox3D(const std::string &text, Shared::Graphics::Font *font,
                                 const Shared::Graphics::Vec4f &color, int x, int y, int w, int h, bool centeredW,
                                 bool centeredH, bool editModeEnabled, int maxEditWidth, int maxEditRenderWidth);

    // Screenshots. saveScreen copies the frame now and leaves the file to the
    // writer task; false when nothing is queued: headless, a path already
    // queued, or a full-size shot beyond the queue limit.
    bool saveScreen(const std::string &path, int w = 0, int h = 0);
    int getSaveScreenQueueSize();
    bool isSaveScreenQueued(const std::string &path);
    void simpleTask(Shared::PlatformCommon::BaseThread *callingThread, void *userdata) override;
    void cleanupScreenshotThread();
    // The writer of queued shots; Pixmap2D::save unless a test replaces it.
    using ScreenshotWriter = std::function<void(const Shared::Graphics::Pixmap2D &, const std::string &)>;
    void setScreenshotWriter(ScreenshotWriter writer);

    // --- The world view: matrices, frustum and what is in view ---
    void applyGamePerspective();
    void loadGameCameraMatrix();
    // Takes the camera's ground quad and, with frustum calculations on, the
    // frustum of the loaded matrices.
    void computeVisibleQuad();
    bool computeFrustumPlanes(VisibleAreaCache &cache) const;
    static bool isBoxVisible(const FrustumPlanes &planes, float x, float y, float z, float halfSize) {
        return VisibleAreaCache::isBoxVisible(planes, x, y, z, halfSize);
    }
    // Brought up to date once per world frame and camera quad.
    VisibleAreaCache &getVisibleAreaCache();
    void invalidateQuadCache() { visibleAreaCache.invalidate(); }
    void removeObjectFromVisibleArea(const Object *object) { visibleAreaCache.removeObject(object); }
    void removeUnitFromVisibleArea(const Unit *unit);
    const MapQuad &getVisibleQuad() const { return visibleQuad; }
    // A world position on the virtual screen (x, y and window depth), cached
    // until the unit lists are rebuilt.
    Shared::Graphics::Vec3f projectToScreen(const Shared::Graphics::Vec3f &position);
    void cacheMarkedCellScreenPosition(const Vec2i &cell);
    bool findVisibleCellScreenPosition(const Vec2i &cell, Shared::Graphics::Vec3f &position) {
        return visibleAreaCache.findVisibleCellScreenPosition(cell, position);
    }
    // The map cell under a virtual-screen position, read through the depth
    // buffer; false when it lies off the map.
    bool screenToCell(const Vec2i &screenPos, Vec2i &cellPos, bool exactCoords = false);
    static bool getEnableFrustumCalcs() { return enableFrustumCalcs; }

    // --- Terrain, objects, units, water ---
    // Batched when the driver has vertex buffer objects, else per cell.
    void renderSurface();
    void renderSurfaceWith(bool batched);
    void renderObjects();
    void renderUnits(bool airUnits);
    // The units drawn, in a list the renderer keeps.
    const std::vector<Unit *> &renderUnitsForPicking();
    void renderUnitsToBuild();
    void renderGhostModel(const UnitType *buildType, const Vec2i &position, int facing,
                          const Shared::Graphics::Vec4f *color);
    void renderUnitTitleTexts(Shared::Graphics::Font2D *font, const Shared::Graphics::Vec3f &color);
    void renderUnitTitleTexts3D(Shared::Graphics::Font3D *font, const Shared::Graphics::Vec3f &color);
    void setAllowRenderUnitTitles(bool value) { allowRenderUnitTitles = value; }
    const std::vector<const Unit *> &getUnitTitleList() const { return unitTitleList; }
    void renderWater();
    void renderWaterSplashes();
    float waveHeightAt(int x, int y);
    const TerrainBatchCache &getTerrainBatchCache() const { return terrainBatchCache; }
    // Whether the 3D passes flush their draws to the driver's rasterizer
    // threads as they end, set for the driver when a match's drawing begins.
    RasterizerHandoff &getRasterizerHandoff() { return rasterizerHandoff; }
    int getTriangleCount() const { return triangleCount; }
    int getPointCount() const { return pointCount; }

    // --- Light and shadows ---
    static float sunAngleOfDay(float hours);
    static float moonAngleOfDay(float hours);
    void setupLighting();
    void renderShadowsToTexture();
    void enableShadowProjection();
    void noteRenderFps(int fps);
    bool isReducedEffects() const { return reducedEffects; }
    const Shared::Graphics::Vec4f &getNearestLightPosition() const { return nearestLightPosition; }
    const std::array<float, 16> &getShadowMapMatrix() const { return shadowMapMatrix; }

    // --- Particles ---
    // Loads each queued system's deferred texture and model and hands it to
    // its scope's manager.
    void flushQueuedParticleSystems();
    // Gives a system read from a saved game the texture and model its file
    // names (each only when the system has none yet).
    void attachDeferredResources(Shared::Graphics::ParticleSystem *particleSystem, ResourceScope scope);
    // The readable file a saved game names, inside the game's data or content
    // folders (found there through Config::findLocalDataFile when the name
    // is another installation's); empty for anything else.
    static std::string savedGameFilePath(const std::string &written);
    void renderParticleManager(ResourceScope scope);

    // --- Picking ---
    static constexpr int selectBufferSize = 640;
    static constexpr unsigned int objectNameOffset = 100000000;
    void computeSelected(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                         const Vec2i &posDown, const Vec2i &posUp);
    void pickByColor(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                     const Vec2i &posDown, const Vec2i &posUp);
    void pickByFrustum(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                       const Vec2i &posDown, const Vec2i &posUp);
    void pickBySelectBuffer(std::vector<Unit *> &units, Object *&object, bool withObjectSelection,
                            const Vec2i &posDown, const Vec2i &posUp);

    // --- Selection effects, world markers and unit status bars ---
    // Rings under the local player's selected units (green own, yellow
    // allied, red other, their brightness the health unless bars show it),
    // energy rings, meeting-point arrows, the focus arrow of a single
    // selected unit's order and the rings of the marks.
    void renderSelectionEffects(int healthbarMode, const WorldMarkTargets &marks = WorldMarkTargets());
    // A flat band hanging below the position, outer radius size * radiusFactor.
    void renderGroundRing(const Shared::Graphics::Vec3f &position, int size, float radiusFactor, float thickness);
    void renderDirectionArrow(const Shared::Graphics::Vec3f &from, const Shared::Graphics::Vec3f &to,
                              const Shared::Graphics::Vec3f &colour, float width);
    void renderHighlightedUnits(std::map<int, UnitHighlight> highlightList);
    void renderTeamColorRings();
    void renderTeamColorPlanes();
    void renderMorphMarkers();
    // The interface's cursor in the world (renderer_gui_cursor.cpp): the
    // ghost of the building being placed, or the turning cones where the
    // last order went while they fade. Raises talvor_runtime_error without
    // a match, its Gui or its map.
    void renderMouse3d();
    // The rubber band of a drag, in the 2D pass.
    void renderSelectionBox();
    // The bars of the units in view; healthbarMode 0 lets the types decide.
    void renderUnitStatusBars(int healthbarMode);
    bool showsStatusBars(const Unit &unit, int healthbarMode) const;
    void renderStatusBarStack(Shared::Graphics::Vec3f position, const Unit *unit, float thickness, bool lineBorder,
                              const Shared::Graphics::Texture2D *borderTexture,
                              const Shared::Graphics::Texture2D *backgroundTexture);
    // Bar barIndex (1 at the top) of barCount, centred on position, spanning
    // -width .. +width along right when full.
    void renderStatusBar(int barCount, int barIndex, float fill, const Shared::Graphics::Vec3f &position, float width,
                         float thickness, const Shared::Graphics::Vec3f &right, const Shared::Graphics::Vec3f &up);

    void cycleDebugUILevel();
    int getDebugUILevel() const { return debugUILevel; }
    bool getShowDebugUI() const { return showDebugUI; }
    void setShowDebugUI(bool value) { showDebugUI = value; }

    // The game's own 2D pointer with its tip at (x, y): anim (0..99) pulses its
    // outline, fade brightens it. Nothing while the system pointer is shown
    // instead (no2DMouseRendering), so that exactly one pointer is seen.
    // During a match, given the match's panel, the pending command's picture
    // rides beside it, and given the mark or unmark picture of the cell
    // marking in force (null: none), that picture at its tip.
    void renderMouse2d(int x, int y, int anim, float fade, const Display *matchDisplay = nullptr,
                       const Shared::Graphics::Texture2D *cellMarkingTexture = nullptr);
    // "FPS: " and the rate at the bottom left, while the debug overlay is on.
    void renderFps(int fps);
    void setNo2DMouseRendering(bool value) { no2DMouseRendering = value; }

    // --- The console, the chat line and the match's texts ---
    // (renderer_ingame_2d.cpp). Texts in a match take the colour of its
    // panel (matchDisplay; white when none is given), elsewhere their own
    // colour with a drop shadow.
    // The lines renderConsole shows: the visible ones; the whole history
    // over a dark band; the history up to the line limit; the visible ones
    // and then older history lines up to the line limit.
    enum ConsoleMode {
        consoleVisibleLines = 1,
        consoleStoredLinesOnBand = 2,
        consoleStoredLines = 3,
        consoleVisibleThenStoredLines = 4
    };
    // The player colours of the console lines: the colour textures of
    // player indexes 0 to 7, filled at start-up; an index without a texture
    // there draws its header in the line's own colour.
    using PlayerTextureCache = std::map<int, Shared::Graphics::Texture2D *>;
    static const char *const playerTextureCacheName;
    // The colour of player index 0 to 7 (the first pixel of its texture);
    // false, and the colour untouched, when the cache has none for it.
    static bool findPlayerColour(int playerIndex, Shared::Graphics::Vec3f &colour);
    // Fills the player colours from "data/core/faction_textures/faction<i>.tga"
    // of the game data (or its custom core data) as textures of the global
    // scope, which keep their pixels; a file that cannot be read leaves its
    // entry empty. The global scope's end empties the cache again.
    void loadPlayerColourTextures(const std::string &dataPath);
    // A negative overrideMaxConsoleLines keeps the "ConsoleMaxLines" limit.
    // A null console raises talvor_runtime_error.
    void renderConsole(const Console *console, int mode = consoleVisibleLines, int overrideMaxConsoleLines = -1,
                       const Display *matchDisplay = nullptr);
    // Line lineInfo at row lineIndex: a header of its player (or sender)
    // and then its text. A line of a player asks the network manager for the
    // game network interface, which must exist.
    void renderConsoleLine(int lineIndex, int xPos, int yPos, int lineHeight, Shared::Graphics::Font2D *font,
                           const std::string &stringToHighlight, const ConsoleLineInfo &lineInfo,
                           const Display *matchDisplay = nullptr);
    void renderConsoleLine3D(int lineIndex, int xPos, int yPos, int lineHeight, Shared::Graphics::Font3D *font,
                             const std::string &stringToHighlight, const ConsoleLineInfo &lineInfo,
                             const Display *matchDisplay = nullptr);
    // The open chat line over its dark band, or the menus' invitation to
    // chat while it is closed.
    void renderChatManager(const ChatManager *chatManager, const Display *matchDisplay = nullptr);
    // The match time, the local time and the frame counter as the
    // "InGameClock", "InGameLocalClock" and "InGameFrameCounter" settings ask.
    void renderClock(const Display &display);
    std::string clockLineText(int worldFrameCount) const;
    // Which parts the clock line shows.
    struct ClockLineParts {
        bool clock = false;
        bool localClock = false;
        bool frameCounter = false;
    };
    // clockLineText as last built, built again only when it would read otherwise.
    const std::string &cachedClockLine(int worldFrameCount) const;
    // The frame counter and the match's performance warnings, which
    // performanceReport gives and which are asked for at most every three
    // seconds.
    void renderPerformanceInfo(const Display &display, const std::function<std::string()> &performanceReport);
    std::string performanceInfoText(int worldFrameCount, const std::function<std::string()> &performanceReport);
    // The match's HUD picture over the whole screen; nothing without one.
    void renderHudTexture(const Shared::Graphics::Texture2D *hudTexture);
    // The pulsing "please wait" screen a video shows while it loads.
    void renderVideoLoading() override;
    // The calendar time in seconds (the system's unless a test gives
    // another), for the clock line and the performance text's refresh.
    void setWallClock(std::function<int64_t()> clock) { wallClock = std::move(clock); }

    // --- The match's HUD: panel, minimap, markers and resource bar ---
    // (renderer_display.cpp, renderer_minimap.cpp, renderer_marked_cells.cpp,
    // renderer_resource_bar.cpp). Each draws in the 2D set-up's virtual
    // screen, reads the match that initGame gave and does nothing without
    // one or headless.
    // The panel at the right: texts in the display colour, the production
    // bar, the portraits and the command cells (the pending one enlarged).
    void renderDisplay(const Display &display);
    // The minimap at the top left: its frame in the display colour, the
    // terrain under the world's fog, attack warnings, units in their team
    // colours, map markers and the camera's heading. Not drawn before the
    // world's minimap has its terrain texture.
    void renderMinimap(const Display &display);
    void renderMarkedCellsOnMinimap();
    // The flashing cells, drawn with the match's highlight picture (none:
    // nothing is drawn).
    void renderHighlightedCellsOnMinimap(const Shared::Graphics::Texture2D *highlightTexture);
    // The markers over the 3D view at their cells' projected positions:
    // pass 0 the mark picture, pass 1 the note of the marker under the mouse.
    void renderMarkedCells(int renderPass, int mouseX, int mouseY, const Shared::Graphics::Texture2D *markTexture);
    // Whether the local player sees the marker: one for every player always;
    // one for a team only when its faction is on the local faction's team
    // (with no local faction there is no team to compare with, so it stays
    // hidden).
    bool isMarkerShownToLocalTeam(const NetworkMarkedCell &marker) const;
    // The bar along the top edge: the local faction's (or an observer's
    // selected unit's) resources, team totals and own lines as the match's
    // sharing flags ask; a consumable running out blinks its warning colour
    // on even calendar seconds.
    void renderResourceStatus(const Display &display);
    // One resource at the resourceCount-th place from startRow; the row used.
    int renderResource(const Faction *faction, bool localFactionOnly, bool twoResourceLines,
                       const ResourceType *resourceType, int startRow, int &resourceCount,
                       const Shared::Graphics::Vec4f &displayColor);
    // The lobby's picture of a map file (with renderAll its objects and
    // resources too), its top-left corner at (screenX, screenY). Given a slot,
    // it is drawn once into a new texture put there when the driver can
    // render to textures (not with "LegacyMapPreviewRendering"); the texture
    // is the caller's from then on (end and delete it), and a slot left
    // empty (a frame buffer that could not be completed) means the picture
    // was drawn onto the screen, screenSide units square, and is asked for
    // again next frame.
    static constexpr int defaultMapPreviewSide = 128;
    void renderMapPreview(const Shared::Map::MapPreview *map, bool renderAll, int screenX, int screenY,
                          Shared::Graphics::Texture2D **renderToTexture = nullptr,
                          int screenSide = defaultMapPreviewSide);
    // The seconds clock whose parity blinks the warnings (the local time's
    // seconds unless a test gives another).
    void setCalendarClock(std::function<int()> clock) { calendarClock = std::move(clock); }

    ShadowMode getShadows() const { return shadows; }
    int getMaxLights() const { return maxLights; }
    bool getPhotoMode() const { return photoMode; }
    // A decided match lets the player look over the whole map.
    void setPhotoMode(bool value) { photoMode = value; }
    bool getFocusArrows() const { return focusArrows; }
    bool getTextures3D() const { return textures3D; }
    int getShadowTextureSize() const { return shadowTextureSize; }
    int getShadowFrameSkip() const { return shadowFrameSkip; }
    float getShadowIntensity() const { return shadowIntensity; }
    int getMaxConsoleLines() const { return maxConsoleLines; }
    bool getNo2DMouseRendering() const { return no2DMouseRendering; }
    static float getPerspFarPlane() { return perspFarPlane; }
    bool isShadowTextureValid() const { return shadowTextureValid; }
    unsigned int getShadowTexture() const { return shadowTexture; }
    Game *getGame() const { return game; }
    GameCamera *getGameCamera() const { return gameCamera; }
    MainMenu *getMainMenu() const { return mainMenu; }
    void setCustomMainMenu(MainMenu *menu) { customMainMenu = menu; }

    Shared::Graphics::TextureManager *getTextureManager(ResourceScope scope) const { return textureManager[scope]; }
    Shared::Graphics::ModelManager *getModelManager(ResourceScope scope) const { return modelManager[scope]; }
    Shared::Graphics::FontManager *getFontManager(ResourceScope scope) const { return fontManager[scope]; }
    Shared::Graphics::ParticleManager *getParticleManager(ResourceScope scope) const {
        return particleManager[scope];
    }
    Shared::Graphics::TextRenderer2D *getTextRenderer() const { return textRenderer; }
    Shared::Graphics::TextRenderer3D *getTextRenderer3D() const { return textRenderer3D; }

    // The renderer as content loaders reach it, made current by the game's
    // renderer unless headless (or installed by a test); none current is a
    // headless run, where loaders get no textures or models and carry on
    // without them.
    static Shared::Graphics::RendererInterface *getLoaderInterface();
    static void setLoaderInterface(Shared::Graphics::RendererInterface *renderer);
    // The game scope's particle manager while a match draws effects; null
    // headless and outside a match, where map objects make no effects.
    static Shared::Graphics::ParticleManager *getGameParticleManager();
    static void setGameParticleManager(Shared::Graphics::ParticleManager *manager);
    // Whether the game scope still holds the system: owners ask before they
    // touch one, since the manager deletes systems that faded out.
    static bool hasParticleSystem(const Shared::Graphics::ParticleSystem *particleSystem);

private:
    // Appends the clock line of those parts to line.
    void appendClockLine(std::string &line, int worldFrameCount, const ClockLineParts &parts) const;
    struct QueuedScreenshot {
        std::string path;
        std::unique_ptr<Shared::Graphics::Pixmap2D> pixmap;
    };

    void readConstructionSettings();
    // A dying unit whose skill fades it out.
    static bool isFading(const Unit *unit);
    // One unit's model drawn by itself at its place, faded as its skill asks.
    void drawUnitAlone(Unit *unit);
    void countDrawn(const Shared::Graphics::Model &model);
    // What a drawn unit records: that it was seen, and its debug title.
    void noteUnitDrawn(Unit *unit);
    void createBackEnd();
    void startScreenshotThread();
    void endScope(ResourceScope scope);
    void initScope(ResourceScope scope);
    void makeShadowTexture();
    void deleteShadowTexture();
    void applyTextureFilter(Shared::Graphics::Texture::FilterType filter, int anisotropy);
    void forgetCurrentInterfaces();
    void forgetSharedTextures();
    Shared::Graphics::Texture2D *loadSharedTexture(const std::string &path);
    std::unique_ptr<Shared::Graphics::Pixmap2D> captureFrame(int w, int h) const;
    bool takeQueuedScreenshot(QueuedScreenshot &taken);
    void writeScreenshot(const QueuedScreenshot &shot);
    void drainScreenshotQueue();
    void renderProgressBarQuads(int size, int x, int y, int barWidth, int barHeight) const;
    void renderLabelLook(const LabelLook &look);
    void renderLabelBackground(const LabelLook &look);
    void renderButtonParts(const GraphicButton &button, const Shared::Graphics::Vec4f *fontColorOverride,
                           const bool *lightedOverride);
    void renderWidgetText(const std::string &text, Shared::Graphics::Font *font, Shared::Graphics::Font *font3D,
                          const Shared::Graphics::Vec4f &color, int x, int y, int w, int h);
    void resetWorldView();
    void renderCharacterRow(const Shared::Graphics::Vec3f &cameraPosition,
                            const Shared::Graphics::Vec3f &aboutPosition, Shared::Graphics::Model *const *models,
                            int modelCount, float animation, std::vector<Shared::Graphics::Vec3f> *screenPositions);
    void renderMenuWater(const MenuBackdrop &backdrop);
    void renderMenuSplashes(const MenuBackdrop &backdrop);
    int64_t wallTime() const;
    // Text with a drop shadow when the colour's alpha is below 0.5, through
    // the text path in force; nothing when that path's font is missing.
    void renderTextShadowOfPair(const std::string &text, Shared::Graphics::Font *font,
                                Shared::Graphics::Font *font3D, const Shared::Graphics::Vec4f &color, int x, int y);
    // Where a console line may go: its rows end before rightEdge (virtual
    // units), and it takes at most rowLimit rows.
    struct ConsoleRoom {
        int rightEdge;
        int rowLimit;
    };
    // Up to the screen's right edge, in the rows a long line may take.
    static ConsoleRoom screenConsoleRoom();
    // The room of virtual units as the console's font measures it.
    static int consoleRoomInMeasure(int virtualRoom, bool text3D);
    // Draws the line (unless told not to) from row lineIndex up and answers
    // the rows it takes: one, or several when its text is wider than the
    // room left of the room's right edge.
    int renderConsoleLineWith(int lineIndex, int xPos, int yPos, int lineHeight, Shared::Graphics::Font *font,
                              bool text3D, const std::string &stringToHighlight, const ConsoleLineInfo &lineInfo,
                              const Display *matchDisplay, const ConsoleRoom &room, bool draw);
    Shared::Graphics::Vec4f consoleBaseColor(const Shared::Graphics::Vec3f &lineColor,
                                             const Display *matchDisplay) const;
    void renderPointerMarks(int x, int y, const Display *matchDisplay,
                            const Shared::Graphics::Texture2D *cellMarkingTexture);
    const Faction *localFaction() const;
    int calendarSecond() const;
    void renderMinimapFrame(const Shared::Graphics::Vec4f &displayColor);
    void renderMinimapTerrain(const Shared::Graphics::Texture2D *terrain,
                              const Shared::Graphics::Texture2D *fog);
    void renderMinimapAttackWarnings(float xScale, float yScale);
    void renderMinimapUnits(float xScale, float yScale);
    void renderMinimapCameraHeading();
    void renderResourcePass(const Faction *faction, bool teamMode, bool localFactionOnly, bool twoResourceLines,
                            int startRow, int &lastRow, bool &drewAny, const Shared::Graphics::Vec4f &displayColor);
    // The local player's selection, read only; null outside a match.
    const Selection *localSelection() const;
    void renderSelectedUnitMarks(const Unit &unit, int healthbarMode);
    void renderAttackBoostRings(const Unit &unit, const Shared::Graphics::Vec3f &position);
    static bool bindTexture(const Shared::Graphics::Texture2D *texture);
    // The drawing state of the marks laid over the world; glPopAttrib ends it.
    static void pushOverlayState();
    void applyPickProjection(const Vec2i &posDown, const Vec2i &posUp, bool withPickMatrix);
    void renderSurfacePerCell(const VisibleAreaCache &cache);
    void bindShadowTextureForModels();
    void renderShadowCasters();
    void drawUnitModel(Unit *unit, bool withNormals);
    Shared::Graphics::Gl::ModelRendererGl *glModelRenderer() const;
    Shared::Graphics::Texture2D *loadDeferredTexture(Shared::Graphics::ParticleSystem *particleSystem,
                                                     ResourceScope scope);

    // Bitwise order of world positions: a NaN position has one place too.
    struct Vec3fBitsLess {
        bool operator()(const Shared::Graphics::Vec3f &a, const Shared::Graphics::Vec3f &b) const;
    };

    int maxLights = 0;
    bool photoMode = false;
    int shadowTextureSize = 0;
    int shadowFrameSkip = 0;
    float shadowIntensity = 0.0f;
    bool focusArrows = false;
    bool textures3D = false;
    ShadowMode shadows = shadowsDisabled;
    int maxConsoleLines = 0;
    bool no2DMouseRendering = false;
    static float perspFarPlane;

    Program *program = nullptr;
    Shared::Platform::WindowGl *gammaWindow = nullptr;
    Game *game = nullptr;
    GameCamera *gameCamera = nullptr;
    MainMenu *mainMenu = nullptr;
    MainMenu *customMainMenu = nullptr;
    int triangleCount = 0;
    int pointCount = 0;

    Shared::Graphics::ModelRenderer *modelRenderer = nullptr;
    Shared::Graphics::TextRenderer2D *textRenderer = nullptr;
    Shared::Graphics::TextRenderer3D *textRenderer3D = nullptr;
    Shared::Graphics::ParticleRenderer *particleRenderer = nullptr;
    Shared::Graphics::ModelManager *modelManager[rsCount] = {nullptr, nullptr, nullptr};
    Shared::Graphics::TextureManager *textureManager[rsCount] = {nullptr, nullptr, nullptr};
    Shared::Graphics::FontManager *fontManager[rsCount] = {nullptr, nullptr, nullptr};
    Shared::Graphics::ParticleManager *particleManager[rsCount] = {nullptr, nullptr, nullptr};

    unsigned int shadowTexture = 0;
    bool shadowTextureValid = false;
    int shadowFrame = 0;
    bool showDebugUI = false;
    int debugUILevel = 1;
    std::vector<std::pair<Shared::Graphics::ParticleSystem *, ResourceScope>> deferredParticleSystems;
    bool rendererEnded = false;

    static bool enableFrustumCalcs;
    // "noTeamColors": units keep their plain textures.
    bool noTeamColors = false;
    MapQuad visibleQuad;
    VisibleAreaCache visibleAreaCache;
    // What a pick (each of a player's clicks) works in, kept with its room:
    // the method the settings name, the units and objects drawn with their
    // colours, and the indexes found.
    ConfigChangeWatch selectionTypeWatch;
    std::string selectionType;
    std::vector<Unit *> pickDrawnUnits;
    std::vector<Object *> pickDrawnObjects;
    static constexpr std::size_t pickRoom = 256;
    std::vector<Shared::Graphics::BaseColorPickEntity *> pickEntities;
    std::vector<int> pickedIndexes;
    std::map<Shared::Graphics::Vec3f, Shared::Graphics::Vec3f, Vec3fBitsLess> screenPositionCache;
    TerrainBatchCache terrainBatchCache;
    RasterizerHandoff rasterizerHandoff;
    std::vector<const Unit *> unitTitleList;
    // The units of a pass not drawn in the batch of placed models.
    std::vector<Unit *> unitsDrawnAlone;
    std::string unitTitleCameraKey;
    bool allowRenderUnitTitles = false;
    // Wave offset and the world frame it was computed for, per surface vertex.
    std::vector<std::pair<float, float>> waterWaveCache;
    Shared::Graphics::Vec4f nearestLightPosition;
    std::array<float, 16> shadowMapMatrix{};
    int lastRenderFps = 15;
    float smoothedRenderFps = 0.0f;
    bool reducedEffects = false;

    // Guards the texture managers' lists and the shared texture cache: the
    // checksum pre-cache thread preloads pictures while the main thread makes
    // and frees textures.
    mutable Shared::Platform::Mutex textureMutex;

    Shared::Platform::Mutex saveScreenQueueMutex;
    std::deque<QueuedScreenshot> saveScreenQueue;
    ScreenshotWriter screenshotWriter;
    std::function<int()> calendarClock;
    // The resource bar's text, kept so that drawing it allocates nothing.
    std::string resourceText;
    // The console's and chat line's texts, kept for the same reason.
    std::string consoleHeaderText;
    // What console texts keep free of the screen's right edge, and the least
    // room in which a text is still broken into rows.
    static constexpr int consoleRightMargin = 8;
    static constexpr int consoleMinimumRoom = 100;
    ConsoleRows consoleRows;
    // The panel's texts broken into lines that fit the panel, made again
    // only when a text or its font changes.
    struct PanelText {
        std::string source;
        const Shared::Graphics::FontMetrics *metrics = nullptr;
        std::string wrapped;
    };
    const std::string &fitToPanel(const std::string &text, const Shared::Graphics::FontMetrics *metrics,
                                  PanelText &kept) const;
    PanelText panelInfoText;
    PanelText panelText;
    std::string chatLineText;
    // One line of a word-wrapped label as it is drawn.
    std::string labelLineText;
    // The labels the console, the chat line and the clock draw, in the
    // current language: a cache, so also kept by const drawing code.
    mutable TranslatedTexts translatedTexts;
    std::function<int64_t()> wallClock;
    // The performance text as last asked for, and when (-1: not yet).
    std::string performanceText;
    int64_t performanceTextTime = -1;
    // The please-wait text's pulse.
    float videoLoadingAlpha = 0.0f;
    bool videoLoadingRising = true;
    // "DebugGameSynchUI": the minimap shows every unit, also under fog.
    bool debugGameSynchUI = false;
    // "TwoLineTeamResourceRendering".
    bool twoLineTeamResources = false;
    Shared::PlatformCommon::SimpleTaskThread *saveScreenShotThread = nullptr;
};

// The renderer's text scope: begins a text renderer with a font of its kind
// and ends it once, on destruction or at end().
class TextRenderScope {
public:
    TextRenderScope(Shared::Graphics::TextRenderer *renderer, Shared::Graphics::Font *font);
    ~TextRenderScope() { end(); }
    TextRenderScope(const TextRenderScope &) = delete;
    TextRenderScope &operator=(const TextRenderScope &) = delete;
    void end();

private:
    Shared::Graphics::TextRenderer *renderer;
    bool begun = false;
};

}}  // namespace Zorvan::Game
