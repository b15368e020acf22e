// The match's own mouse and key slots over a drawn match of the shipped
// two-player map under Xvfb, fed with SDL key events and virtual-screen
// clicks as the window hands them on: the player selects, moves, attacks and
// builds against the computer's faction, keeps a control group, steers and
// follows with the camera keys, and puts map markers and highlights down,
// sees them drawn and takes them away again.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "../graphics/world_drawing_gl_fixture.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "gui/gui.h"
#include "network/local_game_network_interface.h"
#include "type_instances/command.h"
#include "types/build_command_type.h"
#include "world/cell.h"
#include "world/surface_cell.h"

namespace {

using namespace ZorvanTest::WorldView;

SDL_KeyboardEvent key(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = code;
    event.keysym.mod = modifiers;
    return event;
}

class GameInputGl : public WorldDrawingGl {
protected:
    void SetUp() override {
        WorldDrawingGl::SetUp();
        if (IsSkipped()) return;
        static ZorvanTest::TempDir keysFolder;
        Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                            Config::FileNamePair("data/zorvankeys.ini", keysFolder.file("userkeys.ini")),
                            Config::FlagPair(true, false), "");
        startMatch("Disabled");
        game = match.game.get();
        // The second faction is the computer's.
        game->getGameSettings()->setFactionControl(1, ctCpuEasy);
        match.world->getFaction(1)->setControlType(ctCpuEasy);
        game->getGui()->init(game);
        game->setGameStarted(true);
        own = {table[0], table[2], table[4]};
        enemy = table[3];
    }
    void TearDown() override {
        if (game != nullptr) game->getGui()->end();
        WorldDrawingGl::TearDown();
    }

    // A drawn frame (the depth buffer the pointer's cell is read from),
    // counted as enough frames for the next selection to be computed.
    void frame() {
        drawFrame(false, false);
        for (int i = 0; i < 11; ++i) game->countRenderedFrame();
    }
    void moveTo(const Vec2i &at, bool leftHeld = false) {
        frame();
        Shared::Platform::MouseState buttons;
        buttons.set(Shared::Platform::mbLeft, leftHeld);
        game->mouseMove(at.x, at.y, &buttons);
    }
    void click(const Vec2i &at) {
        moveTo(at);
        game->mouseDownLeft(at.x, at.y);
        game->mouseUpLeft(at.x, at.y);
    }
    void press(SDL_Keycode code, Uint16 modifiers = KMOD_NONE) {
        const SDL_KeyboardEvent event = key(code, modifiers);
        if (!game->sdlKeyDown(event)) game->keyDown(event);
    }
    void release(SDL_Keycode code) { game->keyUp(key(code)); }

    Vec2i screenOf(const Unit *unit) {
        const Vec3f screen = renderer->projectToScreen(unit->getCurrMidHeightVector());
        return Vec2i(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    Vec2i screenOfCell(const Vec2i &cell) {
        const float height = match.world->getMap()->getCell(cell)->getHeight();
        const Vec3f screen =
            renderer->projectToScreen(Vec3f(static_cast<float>(cell.x), height, static_cast<float>(cell.y)));
        return Vec2i(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
    // A panel cell's middle on the virtual screen.
    static Vec2i panelCell(int cell) {
        const Metrics &metrics = Metrics::getInstance();
        return Vec2i(metrics.getDisplayX() + Display::computeDownX(cell) + 16,
                     metrics.getDisplayY() + Display::computeDownY(cell) + 16);
    }
    // Open ground near the cell: no object or unit on or around it.
    Vec2i openGround(const Vec2i &near) const {
        const Map &map = *match.world->getMap();
        for (int r = 0; r < 10; ++r) {
            for (int dx = -r; dx <= r; ++dx) {
                for (int dy = -r; dy <= r; ++dy) {
                    const Vec2i cell = near + Vec2i(dx, dy);
                    if (map.isInside(cell) && map.isFreeCells(cell - Vec2i(2, 2), 5, fLand)) return cell;
                }
            }
        }
        ADD_FAILURE() << "no open ground";
        return near;
    }

    const std::vector<NetworkCommand> &requested() {
        return game->getGameNetworkInterface()->getRequestedCommands();
    }
    void clearRequested() { game->getGameNetworkInterface()->clearRequestedCommands(); }
    std::vector<NetworkMessageType> sentMarkerMessages() {
        std::vector<NetworkMessageType> types;
        for (const auto &sent : game->getGameNetworkInterface()->getSentMessages()) types.push_back(sent.type);
        return types;
    }
    bool consoleEndsWith(const std::string &text) const {
        const Console *console = game->getConsole();
        return console->getLineCount() > 0 && console->getLineItem(0).text == text;
    }

    // The frame with the match's 2D pass over it.
    std::vector<uint8_t> drawnWithOverlay() {
        drawFrame(false, false);
        game->render2d();
        return readFrame();
    }
    static Vec2i pixelOfVirtual(int x, int y) { return Vec2i(x * screenW / 1000, y * screenH / 750); }

    Game *game = nullptr;
    std::vector<Unit *> own;
    Unit *enemy = nullptr;
};

}  // namespace

TEST_F(GameInputGl, ThePlayerSelectsMovesAttacksAndBuildsWithTheMouseAndKeys) {
    Gui *gui = game->getGui();
    Selection *selection = gui->getSelection();

    // Before the first drawn frame the view takes no click.
    drawFrame(false, false);
    const Vec2i first = screenOf(own[0]);
    game->mouseDownLeft(first.x, first.y);
    game->mouseUpLeft(first.x, first.y);
    EXPECT_TRUE(selection->isEmpty());

    // A click selects one unit, a drag with the left button the own row.
    click(first);
    ASSERT_EQ(1, selection->getCount());
    EXPECT_EQ(own[0], selection->getUnit(0));
    Vec2i low = first;
    Vec2i high = first;
    for (const Unit *unit : own) {
        const Vec2i at = screenOf(unit);
        low = Vec2i(std::min(low.x, at.x), std::min(low.y, at.y));
        high = Vec2i(std::max(high.x, at.x), std::max(high.y, at.y));
    }
    moveTo(low - Vec2i(25, 12));
    game->mouseDownLeft(low.x - 25, low.y - 12);
    moveTo(high + Vec2i(25, 12), true);
    game->mouseUpLeft(high.x + 25, high.y + 12);
    ASSERT_EQ(3, selection->getCount());

    // Ctrl with a group key keeps the row; the key alone brings it back.
    {
        const Uint8 *state = SDL_GetKeyboardState(nullptr);
        const_cast<Uint8 *>(state)[SDL_SCANCODE_LCTRL] = 1;
        EXPECT_TRUE(game->sdlKeyDown(key(SDLK_1, KMOD_LCTRL)));
        const_cast<Uint8 *>(state)[SDL_SCANCODE_LCTRL] = 0;
    }
    click(screenOf(own[1]));
    ASSERT_EQ(1, selection->getCount());
    EXPECT_TRUE(game->sdlKeyDown(key(SDLK_1)));
    ASSERT_EQ(3, selection->getCount());
    EXPECT_FALSE(game->sdlKeyDown(key(SDLK_z))) << "no group key";

    // A right click on open ground moves each of them to the cell under the
    // pointer.
    const Vec2i open = openGround(center);
    moveTo(screenOfCell(open));
    const Vec2i ground = game->getMouseCellPos();
    EXPECT_LE(std::abs(ground.x - open.x) + std::abs(ground.y - open.y), 1);
    const Vec2i at = screenOfCell(open);
    game->mouseDownRight(at.x, at.y);
    const UnitType *type = own[0]->getType();
    ASSERT_EQ(3u, requested().size());
    for (const NetworkCommand &record : requested()) {
        EXPECT_EQ(type->getFirstCommandTypeOfClass(ccMove)->getId(), record.getCommandTypeId());
        EXPECT_EQ(ground, record.getPosition());
    }
    clearRequested();

    // The attack key, then a click on the computer's unit: an attack on it.
    press(SDLK_a);
    ASSERT_TRUE(gui->isSelectingPos());
    click(screenOf(enemy));
    ASSERT_EQ(3u, requested().size());
    for (const NetworkCommand &record : requested()) {
        EXPECT_EQ(type->getFirstCommandTypeOfClass(ccAttack)->getId(), record.getCommandTypeId());
        EXPECT_EQ(enemy->getId(), record.getTargetId());
    }
    clearRequested();

    // A worker builds through the panel: the build cell, the building's cell,
    // then the site in the view.
    Faction *faction = match.world->getFaction(0);
    const UnitType *delverType = faction->getType()->getUnitType("delver");
    Unit *delver = new Unit(match.world->getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0), delverType,
                            faction, match.world->getMap(), 0);
    ASSERT_TRUE(match.world->placeUnit(center, 10, delver, false));
    delver->create(false);
    delver->born(nullptr);
    // The view's unit lists are rebuilt with it.
    renderer->invalidateQuadCache();
    click(screenOf(delver));
    ASSERT_EQ(1, selection->getCount());
    int buildCell = -1;
    for (int i = 0; i < delverType->getCommandTypeCount(); ++i) {
        if (delverType->getCommandType(i)->getClass() == ccBuild && buildCell < 0) buildCell = i;
    }
    ASSERT_GE(buildCell, 0);
    game->mouseDownLeft(panelCell(buildCell).x, panelCell(buildCell).y);
    ASSERT_TRUE(gui->isSelectingBuilding());
    game->mouseDownLeft(panelCell(0).x, panelCell(0).y);
    ASSERT_TRUE(gui->isChoosingBuildingSite());
    const UnitType *building = gui->getBuilding();
    const Vec2i site = openGround(center + Vec2i(8, 0));
    click(screenOfCell(site));
    ASSERT_EQ(1u, requested().size());
    EXPECT_EQ(delver->getId(), requested()[0].getUnitId());
    EXPECT_EQ(building->getId(), requested()[0].getUnitTypeId());

    // The order reaches the world through the key frame, while the computer
    // player's faction goes on with its own.
    Config &config = Config::getInstance();
    config.setInt("AiLog", 0, true);
    config.setBool("AiRedir", false, true);
    config.setBool("EnableAIWorkerThreads", false, true);
    game->initComputerPlayers();
    ASSERT_EQ(1, game->getComputerPlayerCount());
    for (int i = 0; i < 5; ++i) game->stepWorld();
    EXPECT_EQ(ccBuild, delver->getCurrCommand() != nullptr ? delver->getCurrCommand()->getCommandType()->getClass()
                                                            : ccStop);
}

TEST_F(GameInputGl, TheCameraKeysStepTheirMovementAndFollowingAUnitEnds) {
    GameCamera *camera = game->getGameCamera();
    frame();
    press(SDLK_LEFT);
    EXPECT_EQ(-1.0f, camera->getMove().x);
    press(SDLK_RIGHT);
    EXPECT_EQ(1.0f, camera->getMove().x);
    release(SDLK_RIGHT);
    EXPECT_EQ(-1.0f, camera->getMove().x) << "the key still held takes over";
    release(SDLK_LEFT);
    EXPECT_EQ(0.0f, camera->getMove().x);

    // Opening the chat line stops the camera, and no hot key acts while it is open.
    press(SDLK_UP);
    press(SDLK_RETURN);
    ASSERT_TRUE(game->getChatManager()->getEditEnabled());
    EXPECT_EQ(0.0f, camera->getMove().z);
    press(SDLK_k);
    EXPECT_FALSE(game->isMarkCellPending());
    release(SDLK_ESCAPE);
    EXPECT_FALSE(game->getChatManager()->getEditEnabled());

    // Following the one selected unit, until the reset key.
    click(screenOf(own[0]));
    press(SDLK_f);
    EXPECT_EQ(own[0], game->getCameraFollowUnit());
    EXPECT_EQ(2, camera->getState());
    press(SDLK_F1);
    EXPECT_EQ(nullptr, game->getCameraFollowUnit());
    EXPECT_EQ(0, camera->getState());

    // Health bars step from "if needed" to "selected", and say so.
    ASSERT_EQ(4, game->getHealthbarMode());
    press(SDLK_t);
    EXPECT_EQ(8, game->getHealthbarMode());
    Lang &lang = Lang::getInstance();
    EXPECT_TRUE(consoleEndsWith(lang.getString("Healthbar2") + ": " + lang.getString("HealthbarsSelected")));

    // The pause key of a local match pauses it through the next key frame,
    // and a second press resumes it.
    clearRequested();
    press(SDLK_p);
    ASSERT_EQ(1u, requested().size());
    EXPECT_EQ(nctPauseResume, requested()[0].getNetworkCommandType());
    game->stepWorld();
    EXPECT_TRUE(game->getPaused());
    press(SDLK_p);
    game->stepWorld();
    EXPECT_FALSE(game->getPaused());
}

TEST_F(GameInputGl, MarkersAndHighlightsArePlacedDrawnRemovedAndBounded) {
    const Faction *own0 = match.world->getFaction(0);
    const Vec2i cell = openGround(center + Vec2i(0, -4));
    const Vec2i surface = Map::toSurfCoords(cell);
    frame();
    const Vec2i at = screenOfCell(cell);

    // The marker key, a click on the cell, the note typed and sent with Return.
    press(SDLK_k);
    ASSERT_TRUE(game->isMarkCellPending());
    click(at);
    ASSERT_TRUE(game->isMarkCellTextPending());
    EXPECT_TRUE(game->textInput("ford"));
    press(SDLK_RETURN);
    ASSERT_EQ(1u, game->getMarkedCells().count(surface));
    const NetworkMarkedCell &marker = game->getMarkedCells().at(surface);
    EXPECT_EQ("ford", marker.note);
    EXPECT_EQ(own0, marker.faction);
    EXPECT_EQ(own0->getStartLocationIndex(), marker.playerIndex);
    EXPECT_EQ(std::vector<NetworkMessageType>{nmtMarkCell}, sentMarkerMessages());

    // Drawn in the faction's colour where its cell shows.
    std::vector<uint8_t> drawn = drawnWithOverlay();
    Vec3f projected;
    ASSERT_TRUE(renderer->findVisibleCellScreenPosition(surface, projected));
    const Vec2i markPixel = pixelOfVirtual(static_cast<int>(projected.x) + 16, static_cast<int>(projected.y) - 40 + 16);
    const Rgb shown = pixel(drawn, markPixel.x, markPixel.y);
    EXPECT_GT(hueLikeness(shown, teamColor(own0)), 0.8f)
        << shown.r << " " << shown.g << " " << shown.b;

    // A cancelled note leaves no marker.
    press(SDLK_k);
    click(screenOfCell(cell + Vec2i(4, 0)));
    ASSERT_TRUE(game->isMarkCellTextPending());
    release(SDLK_ESCAPE);
    EXPECT_FALSE(game->isMarkCellTextPending());
    EXPECT_EQ(1u, game->getMarkedCells().size());

    // With the highlight key held, a minimap click flashes a cell and leaves
    // the camera where it was.
    const Vec3f cameraBefore = game->getGameCamera()->getPos();
    press(SDLK_g);
    game->mouseDownLeft(74, 672);
    release(SDLK_g);
    ASSERT_EQ(1u, game->getHighlightedCells().size());
    EXPECT_EQ(0, game->getHighlightedCells()[0].factionIndex);
    EXPECT_FALSE(game->isMinimapCameraDrag());
    EXPECT_EQ(cameraBefore.x, game->getGameCamera()->getPos().x);
    EXPECT_EQ(nmtHighlightCell, sentMarkerMessages().back());

    // The removal key with the pointer off the map: nothing changes and the
    // mode stays armed; then a click on the cell takes the marker away.
    press(SDLK_l);
    game->setMouseCellPos(Vec2i(-6, -6));
    game->mouseDownLeft(500, 700);
    game->mouseUpLeft(500, 700);
    EXPECT_TRUE(game->isUnmarkCellPending());
    EXPECT_EQ(1u, game->getMarkedCells().size());
    EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    click(at);
    EXPECT_TRUE(game->getMarkedCells().empty());
    EXPECT_EQ(nmtUnMarkCell, sentMarkerMessages().back());
    drawn = drawnWithOverlay();
    EXPECT_LT(hueLikeness(pixel(drawn, markPixel.x, markPixel.y), teamColor(own0)), 0.8f) << "the marker is gone";

    // Five own markers are the most; the other player's do not count.
    NetworkMarkedCell other;
    other.faction = match.world->getFaction(1);
    other.factionIndex = 1;
    other.playerIndex = other.faction->getStartLocationIndex();
    game->placeMarkedCell(Vec2i(1, 1), other);
    for (int i = 0; i < Game::maxOwnMarkers; ++i) {
        EXPECT_FALSE(game->isMarkCellPending() && i > 0);
        press(SDLK_k);
        ASSERT_TRUE(game->isMarkCellPending()) << "marker " << i;
        click(screenOfCell(cell + Vec2i(2 * i - 4, 2)));
        EXPECT_TRUE(game->textInput(std::string(600, 'n')));
        press(SDLK_RETURN);
    }
    ASSERT_EQ(static_cast<std::size_t>(Game::maxOwnMarkers + 1), game->getMarkedCells().size());
    for (const auto &entry : game->getMarkedCells()) {
        EXPECT_LE(entry.second.note.size(), static_cast<std::size_t>(Game::maxMarkerNoteLength));
    }
    press(SDLK_k);
    EXPECT_FALSE(game->isMarkCellPending());
    EXPECT_TRUE(consoleEndsWith(Lang::getInstance().getString("MaxMarkerCount") + " 5"));
    // Another player's marker stays under the removal click.
    press(SDLK_l);
    game->setMouseCellPos(Vec2i(2, 2));
    game->mouseDownLeft(500, 400);
    EXPECT_EQ(1u, game->getMarkedCells().count(Vec2i(1, 1)));
}
