// The in-game input over a drawn match under Xvfb, with real picking: the
// clicks, drags and keys reach the Gui through the entry points the match's
// input routing calls (the mouse cell found through the depth buffer first,
// as the routing does), and what comes out is checked in the order records
// the commander hands to the match's network interface, in the panel and in
// the saved node.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "../graphics/world_drawing_gl_fixture.h"
#include "facilities/game_util.h"
#include "global/lang.h"
#include "gui/gui.h"
#include "platform/common/chrono.h"
#include "runtime_error_text.h"
#include "type_instances/resource.h"
#include "types/build_command_type.h"
#include "types/build_skill_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "world/cell.h"
#include "world/surface_cell.h"
#include "xml/xml_attribute.h"
#include "xml/xml_tree.h"

namespace {

using namespace ZorvanTest::WorldView;
using Shared::PlatformCommon::Chrono;
using Shared::Xml::XmlNode;

// Keys held down for the object's life, in the keyboard state SDL answers
// from (the state the Gui reads modifiers through).
class HeldKeys {
public:
    // SDL_GetKeyboardState returns a pointer to SDL's own key array, which stays valid while the
    // program runs, so writing through the cast changes what later queries read. No key event is
    // queued: code that waits for events sees nothing of these keys.
    HeldKeys(std::initializer_list<SDL_Scancode> held) : codes(held) {
        int size = 0;
        state = const_cast<Uint8 *>(SDL_GetKeyboardState(&size));
        for (SDL_Scancode code : codes) state[code] = 1;
    }
    ~HeldKeys() {
        // Keys go back to 0, not to an earlier value. Two live objects holding the same key would
        // both lose it when the first one ends, so the tests give each object its own small block.
        for (SDL_Scancode code : codes) state[code] = 0;
    }
    // A copy would release the keys in its destructor while the first object still counts on them.
    HeldKeys(const HeldKeys &) = delete;
    HeldKeys &operator=(const HeldKeys &) = delete;

private:
    std::vector<SDL_Scancode> codes;
    Uint8 *state = nullptr;
};

// Everything but the type and the key symbol is zero, so the event itself carries no modifiers. A
// test that wants Ctrl or Shift holds them with HeldKeys instead.
SDL_KeyboardEvent keyEvent(SDL_Keycode code) {
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = code;
    return event;
}

// A hand-driven millisecond clock for the group recall's timing.
uint32_t fakeTicks = 100000;
// A plain function, so it can be handed to Chrono as its tick source. Time stands still unless a
// test adds to fakeTicks, which makes the gap between two group recalls exactly the number added.
uint32_t fakeTickSource() { return fakeTicks; }

// Fixture with the mouse and panel helpers. A test moves or presses through them, then reads the
// order records, the selection or the display. The game, the Gui and the units are borrowed from
// the match that the base class starts; the second interface and the temporary folder belong to
// the fixture.
class GuiInputGl : public WorldDrawingGl {
protected:
    void SetUp() override {
        WorldDrawingGl::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself. The pointers are then still null, which is why TearDown tests gui.
        if (IsSkipped()) return;
        static ZorvanTest::TempDir keysFolder;
        // The user's key file is placed in a temporary folder, so the key the build test presses
        // is looked up without a player's own bindings.
        Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                            Config::FileNamePair("data/zorvankeys.ini",
                                                 keysFolder.file("userkeys.ini")),
                            Config::FlagPair(true, false), "");
        startMatch("Disabled");
        game = match.game.get();
        gui = game->getGui();
        gui->init(game);
        // The three own units are expected to share one type: the group test reads the commands of
        // own[0] and checks the orders of all three against them.
        own = {table[0], table[2], table[4]};
        enemy = table[3];
    }
    // The Gui is ended while the match it observes still exists. The tick source is reset for
    // every test, so a failed ASSERT that leaves the clock test early cannot carry the fake clock
    // into the next one.
    void TearDown() override {
        if (gui != nullptr) gui->end();
        Chrono::replaceTickSource(nullptr);
        WorldDrawingGl::TearDown();
    }

    // One drawn frame, counted as enough frames for the next selection
    // computation to run.
    void frame() {
        // The drawn scene also fills the depth buffer that the cell picking in moveMouse reads.
        // Without the counted frames the Gui could skip its selection computation, and a drag
        // would end with an outdated selection.
        drawFrame(false, false);
        for (int i = 0; i < 11; ++i) game->countRenderedFrame();
    }
    // Aims at the middle of the body, not at the feet. The result is in the virtual units the
    // mouse entry points take; checks on drawn pixels use pixelOf or screenPixel instead.
    Vec2i screenOf(const Unit *unit) { return virtualOf(unit->getCurrMidHeightVector()); }
    // Cell x and y become world x and z, with the cell's height as world y: cell (54, 14) at
    // height h is aimed at through the point (54, h, 14).
    Vec2i screenOfCell(const Vec2i &cell) {
        const float height = match.world->getMap()->getCell(cell)->getHeight();
        return virtualOf(Vec3f(static_cast<float>(cell.x), height, static_cast<float>(cell.y)));
    }

    // What the routing does on a mouse move: the cell under the pointer,
    // then the Gui.
    void moveMouse(const Vec2i &at) {
        frame();
        // Starts off the map, so a pick that writes nothing cannot pass for cell (0, 0).
        Vec2i cell(-1, -1);
        renderer->screenToCell(at, cell);
        // The cell is set before the Gui hears of the move, so that whatever the Gui does on the
        // move already works with the new cell and not with the one from the move before.
        game->setMouseCellPos(cell);
        gui->mouseMoveGraphics(at.x, at.y);
    }
    void click(const Vec2i &at) {
        moveMouse(at);
        gui->mouseDownLeftGraphics(at.x, at.y, false);
        gui->mouseUpLeftGraphics(at.x, at.y);
    }
    // The second move happens with the button down, which stretches the band. Its frame() also
    // makes the selection computation due again, so the release finds the units under the full
    // rectangle.
    void drag(const Vec2i &from, const Vec2i &to) {
        moveMouse(from);
        gui->mouseDownLeftGraphics(from.x, from.y, false);
        moveMouse(to);
        gui->mouseUpLeftGraphics(to.x, to.y);
    }
    // Only the press is sent: orders and cancels come from the right button going down, and no
    // test needs its release.
    void rightClick(const Vec2i &at) {
        moveMouse(at);
        gui->mouseDownRightGraphics(at.x, at.y, false);
    }
    // A press on a command cell of the panel, in panel coordinates.
    static Vec2i cellCentre(int cell) {
        // Sixteen units in from the cell's computed corner on both axes, so the point lies inside
        // the cell and not on the border with its neighbour.
        return Vec2i(Display::computeDownX(cell) + 16, Display::computeDownY(cell) + 16);
    }
    // A failed ASSERT leaves only this helper and the test runs on, so the callers check the state
    // or the orders that the press should have led to.
    void pressCell(int cell) {
        const Vec2i at = cellCentre(cell);
        ASSERT_TRUE(gui->mouseValid(at.x, at.y)) << "cell " << cell;
        gui->mouseDownLeftDisplay(at.x, at.y);
    }

    // Gives the live list, not a copy. Records pile up until clearRequested, and a reference to
    // one of them holds only until the list changes.
    const std::vector<NetworkCommand> &requested() {
        return game->getGameNetworkInterface()->getRequestedCommands();
    }
    void clearRequested() { game->getGameNetworkInterface()->clearRequestedCommands(); }

    // A finished unit of the faction near the cell.
    Unit *place(int factionIndex, const char *typeName, const Vec2i &near) {
        Faction *faction = match.world->getFaction(factionIndex);
        const UnitType *type = faction->getType()->getUnitType(typeName);
        // The position (0, 0) is provisional; placeUnit finds the real one around the wanted cell.
        // create and born then take the unit past production, so it can be selected and given
        // orders at once.
        Unit *unit = new Unit(match.world->getNextUnitId(faction), new UnitPathBasic(), Vec2i(0, 0), type, faction,
                              match.world->getMap(), 0);
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_TRUE(match.world->placeUnit(near, 10, unit, false));
        unit->create(false);
        unit->born(nullptr);
        return unit;
    }

    // Index of the first command of the class in the type's own list, or -1. The tests also use it
    // as a panel cell, which works because command i is shown in cell i for a selection of one
    // type.
    static int commandIndex(const UnitType *type, CommandClass commandClass) {
        for (int i = 0; i < type->getCommandTypeCount(); ++i) {
            if (type->getCommandType(i)->getClass() == commandClass) return i;
        }
        return -1;
    }
    static int buildingIndex(const BuildCommandType *build, const std::string &name) {
        for (int j = 0; j < build->getBuildingCount(); ++j) {
            // getName(false) gives the plain type name, such as "granary", that the tests and the
            // saved node use.
            if (build->getBuilding(j)->getName(false) == name) return j;
        }
        return -1;
    }

    // A free spot for a building of that size near the cell.
    Vec2i freeSite(const Vec2i &near, int size) const {
        const Map &map = *match.world->getMap();
        for (int r = 0; r < 6; ++r) {
            for (int dx = -r; dx <= r; ++dx) {
                for (int dy = -r; dy <= r; ++dy) {
                    const Vec2i cell = near + Vec2i(dx, dy);
                    // The square tested is two cells wider than the building and the result is
                    // moved in by one, which leaves a free border all round. For size 3 at cell
                    // (20, 10), the 5 x 5 cells up to (24, 14) must be free and (21, 11) is
                    // returned, so the building covers (21, 11) to (23, 13).
                    if (map.isInside(cell) && map.isFreeCells(cell, size + 2, fLand)) return cell + Vec2i(1, 1);
                }
            }
        }
        // The failure is recorded without stopping, since the function must return a cell; the
        // caller goes on with the starting cell and the test is already marked as failed.
        ADD_FAILURE() << "no free site";
        return near;
    }

    // A cell of open ground near the cell: no object on its surface cell or
    // the ones around it, no unit on it or next to it.
    Vec2i openGround(const Vec2i &near) const {
        const Map &map = *match.world->getMap();
        const auto open = [&](const Vec2i &cell) {
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    const Vec2i around = cell + Vec2i(dx, dy);
                    // This comes before the two lookups below, so neither is asked for a cell off
                    // the map. It also keeps the chosen cell at least two cells from the map's
                    // edge.
                    if (!map.isInside(around)) return false;
                    if (map.getSurfaceCell(Map::toSurfCoords(around))->getObject() != nullptr) return false;
                    if (map.getCell(around)->getUnit(fLand) != nullptr) return false;
                }
            }
            return true;
        };
        // The square grows from the starting cell, so a nearer ring wins over a farther one, and
        // the fixed scan order gives the same cell for the same map. Inner cells are tested again
        // in each larger square, which changes nothing.
        for (int r = 0; r < 8; ++r) {
            for (int dx = -r; dx <= r; ++dx) {
                for (int dy = -r; dy <= r; ++dy) {
                    if (open(near + Vec2i(dx, dy))) return near + Vec2i(dx, dy);
                }
            }
        }
        ADD_FAILURE() << "no open ground";
        return near;
    }

    // Searches for the translated text as a part of each line, so a line with more text around it
    // still counts.
    bool consoleHas(const std::string &languageKey) const {
        const std::string line = Lang::getInstance().getString(languageKey);
        const Console *console = game->getConsole();
        for (int i = 0; i < console->getLineCount(); ++i) {
            if (console->getLineItem(i).text.find(line) != std::string::npos) return true;
        }
        return false;
    }

    Game *game = nullptr;
    Gui *gui = nullptr;
    // A second interface reading the saved node; it lives until the match
    // has ended, as the units it observes do.
    std::unique_ptr<Gui> loaded;
    ZorvanTest::TempDir files;
    std::vector<Unit *> own;
    Unit *enemy = nullptr;
};

TEST_F(GuiInputGl, ADragSelectsTheGroupAndRightClicksMoveOnGroundAndAttackAnEnemy) {
    frame();
    // A rectangle around the own row only (the enemy row stands six cells
    // behind it).
    Vec2i low = screenOf(own[0]);
    Vec2i high = low;
    for (const Unit *unit : own) {
        const Vec2i at = screenOf(unit);
        low = Vec2i(std::min(low.x, at.x), std::min(low.y, at.y));
        high = Vec2i(std::max(high.x, at.x), std::max(high.y, at.y));
    }
    // The box around the units' middles is widened by 25 units sideways and 12 up and down, so
    // units at its edge are well inside. The upward margin stays small because the enemy row
    // begins not far behind.
    drag(low - Vec2i(25, 12), high + Vec2i(25, 12));
    ASSERT_EQ(3, gui->getSelection()->getCount());
    for (const Unit *unit : own) EXPECT_TRUE(gui->getSelection()->hasUnit(unit));
    EXPECT_FALSE(gui->isSelecting()) << "the band goes with the button";

    // The panel shows the type's commands in their cells, in white.
    const UnitType *type = own[0]->getType();
    for (int i = 0; i < type->getCommandTypeCount() && i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(type->getCommandType(i), gui->getDisplay()->getCommandType(i));
        EXPECT_NE(nullptr, gui->getDisplay()->getDownImage(i));
        // The y component is green. It is 1 for white and 0 for the red of a command that cannot
        // be paid for, so this one number tells the two apart.
        EXPECT_FLOAT_EQ(1.0f, gui->getDisplay()->getDownImageColor(i).y);
    }
    EXPECT_NE(nullptr, gui->getDisplay()->getDownImage(Display::cancelPos)) << "a group can always cancel";
    // Portraits are counted from 0, so index 2 is the third and last of the three selected units.
    EXPECT_EQ(type->getImage(), gui->getDisplay()->getUpImage(2));

    // A right click on open ground between the rows: a move for each to the
    // cell under the mouse.
    const Vec2i open = openGround(center);
    rightClick(screenOfCell(open));
    // Picking through the depth buffer can land on a cell next to the one aimed at. The orders are
    // therefore compared with the picked cell, and that cell only has to be within one step of the
    // target.
    const Vec2i ground = game->getMouseCellPos();
    EXPECT_LE(std::abs(ground.x - open.x) + std::abs(ground.y - open.y), 1);
    ASSERT_EQ(3u, requested().size());
    for (const NetworkCommand &record : requested()) {
        EXPECT_EQ(nctGiveCommand, record.getNetworkCommandType());
        EXPECT_TRUE(gui->getSelection()->hasUnit(match.world->findUnitById(record.getUnitId())));
        EXPECT_EQ(type->getFirstCommandTypeOfClass(ccMove)->getId(), record.getCommandTypeId());
        EXPECT_EQ(ground, record.getPosition());
    }
    EXPECT_TRUE(gui->getMouse3d()->isEnabled()) << "the marker shows where they go";
    EXPECT_EQ(ground, gui->getPosObjWorld());
    EXPECT_TRUE(gui->isValidPosObjWorld());
    // The three move records would otherwise stay in the list, and the count after the attack
    // would be 6 and not 3.
    clearRequested();

    // On the enemy: an attack on it, at one of its cells.
    rightClick(screenOf(enemy));
    ASSERT_EQ(3u, requested().size());
    for (const NetworkCommand &record : requested()) {
        EXPECT_EQ(type->getFirstCommandTypeOfClass(ccAttack)->getId(), record.getCommandTypeId());
        EXPECT_EQ(enemy->getId(), record.getTargetId());
        EXPECT_EQ(enemy->getPos(), record.getPosition());
    }
    EXPECT_EQ(enemy, gui->highlightedUnit());
}

TEST_F(GuiInputGl, TheDragBandAndTheOrderMarkerAreDrawnWhereTheInputIs) {
    // The band of a drag, in green through its corners, while the button is
    // down.
    const Vec2i from(300, 200);
    const Vec2i to(500, 400);
    moveMouse(from);
    gui->mouseDownLeftGraphics(from.x, from.y, false);
    moveMouse(to);
    ASSERT_TRUE(gui->isSelecting());
    // Draws nothing but the band on a black frame, so a green pixel can only come from the band.
    const auto band = [&]() {
        renderer->reset2d();
        glClearColor(0, 0, 0, 1);
        renderer->clearBuffers();
        renderer->renderSelectionBox();
        return readFrame();
    };
    const auto green = [](const Rgb &c) { return c.g > 150.0f && c.r < 60.0f && c.b < 60.0f; };
    // Scales virtual units, 1000 by 750, to pixels with integer division. On a frame 800 pixels
    // wide, virtual x 400 would become 400 * 800 / 1000 = 320.
    const auto screenPixel = [](int vx, int vy) { return Vec2i(vx * screenW / 1000, vy * screenH / 750); };
    // A line at a virtual unit lands within a pixel of its scaled place.
    const auto greenNear = [&](const std::vector<uint8_t> &frame, const Vec2i &at) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (green(pixel(frame, at.x + dx, at.y + dy))) return true;
            }
        }
        return false;
    };
    std::vector<uint8_t> drawn = band();
    // The band spans (300, 200) to (500, 400). The first two points are the middles of two of its
    // edges and the third is its centre, which has to stay dark because the band is an outline and
    // not a filled box.
    const Vec2i topEdge = screenPixel(400, 400);
    const Vec2i leftEdge = screenPixel(300, 300);
    const Vec2i inside = screenPixel(400, 300);
    EXPECT_TRUE(greenNear(drawn, topEdge));
    EXPECT_TRUE(greenNear(drawn, leftEdge));
    EXPECT_FALSE(greenNear(drawn, inside));
    gui->mouseUpLeftGraphics(to.x, to.y);
    drawn = band();
    EXPECT_FALSE(greenNear(drawn, topEdge)) << "no band once the button is up";

    // After a move order: red cones over the target cell, fading out as the
    // world steps go by.
    gui->getSelection()->select(own[0]);
    const Vec2i open = openGround(center);
    rightClick(screenOfCell(open));
    ASSERT_TRUE(gui->getMouse3d()->isEnabled());
    const Vec2i target = gui->getPosObjWorld();
    const float height = match.world->getMap()->getCell(target)->getHeight();
    const Vec2i conePixel =
        pixelOf(Vec3f(static_cast<float>(target.x), height + 1.6f, static_cast<float>(target.y)));
    // Draws the same scene without and with the marker and compares one pixel. Taking the green
    // gain from the red gain cancels a plain change in brightness: +40 in both gives 0, while red
    // +110 and green -30 gives 140. No world step may run between the two drawings, or the scene
    // itself could differ.
    const auto redGain = [&]() {
        drawFrame(false, false);
        const std::vector<uint8_t> bare = readFrame();
        drawFrame(false, false);
        renderer->renderMouse3d();
        const std::vector<uint8_t> marked = readFrame();
        const Rgb a = pixel(bare, conePixel.x, conePixel.y);
        const Rgb b = pixel(marked, conePixel.x, conePixel.y);
        return (b.r - a.r) - (b.g - a.g);
    };
    EXPECT_GT(redGain(), 30.0f);
    for (int step = 0; step < 50; ++step) gui->update();
    // A fade of 1 means fully faded, so after fifty updates the marker must leave the pixel almost
    // as it was. The small tolerance allows for rounding in the float steps.
    EXPECT_NEAR(1.0f, gui->getMouse3d()->getFade(), 1e-4f);
    EXPECT_LT(std::fabs(redGain()), 10.0f) << "faded out";
}

TEST_F(GuiInputGl, ABuildOrderShowsTheGhostUnderTheMouseThenOrdersTheBuildingThere) {
    Unit *delver = place(0, "delver", center);
    click(screenOf(delver));
    ASSERT_EQ(1, gui->getSelection()->getCount());
    ASSERT_EQ(delver, gui->getSelection()->getUnit(0));

    const int buildCell = commandIndex(delver->getType(), ccBuild);
    ASSERT_GE(buildCell, 0);
    // Ordering a building takes two presses. The first swaps the commands in the cells for the
    // list of buildings, with building j in cell j, and the second picks one and starts the choice
    // of a site.
    pressCell(buildCell);
    ASSERT_TRUE(gui->isSelectingBuilding());
    // The cast holds because commandIndex matched the class ccBuild and the ASSERT above ruled out
    // -1.
    const auto *build = static_cast<const BuildCommandType *>(delver->getType()->getCommandType(buildCell));
    for (int j = 0; j < build->getBuildingCount(); ++j) {
        EXPECT_EQ(build->getBuilding(j)->getImage(), gui->getDisplay()->getDownImage(j));
    }
    EXPECT_NE(nullptr, gui->getDisplay()->getDownImage(Display::cancelPos)) << "the return cell";
    const Vec2i returnCell = cellCentre(Display::cancelPos);
    gui->mouseMoveDisplay(returnCell.x, returnCell.y);
    EXPECT_EQ(formatNameForDisplay(Lang::getInstance().getString("Return")), gui->getDisplay()->getInfoText());

    const int granary = buildingIndex(build, "granary");
    ASSERT_GE(granary, 0);
    // Hovering a building tells its speed, steps and time.
    const UnitType *granaryType = build->getBuilding(granary);
    const Vec2i granaryCell = cellCentre(granary);
    gui->mouseMoveDisplay(granaryCell.x, granaryCell.y);
    const int speed = build->getBuildSkillType()->getSpeed();
    // The time is production time * 100 / speed in whole numbers: 90 at speed 150 gives 60. The
    // colon before it and the line breaks after it are part of the search, so 60 is not found
    // inside 160 or 600.
    const std::string expectedTime =
        ": " + std::to_string(granaryType->getProductionTime() * 100 / speed) + "\n\n";
    EXPECT_NE(std::string::npos, gui->getDisplay()->getInfoText().find(expectedTime))
        << gui->getDisplay()->getInfoText();

    pressCell(granary);
    ASSERT_TRUE(gui->isChoosingBuildingSite());
    ASSERT_EQ(granaryType, gui->getBuilding());
    EXPECT_EQ(granary, gui->getDisplay()->getDownSelectedPos());

    // The ghost follows the mouse cell and shows there.
    const Vec2i site = freeSite(center + Vec2i(8, 0), granaryType->getSize());
    const Vec2i at = screenOfCell(site);
    moveMouse(at);
    // The picked cell may differ a little from the site aimed at, so the ghost's pixel and the
    // order's position are both checked against this cell.
    const Vec2i placed = gui->getPosObjWorld();
    ASSERT_TRUE(gui->isValidPosObjWorld());
    EXPECT_LE(std::abs(placed.x - site.x) + std::abs(placed.y - site.y), 2);
    drawFrame(false, false);
    const std::vector<uint8_t> bare = readFrame();
    drawFrame(false, false);
    renderer->renderMouse3d();
    const std::vector<uint8_t> ghosted = readFrame();
    // Offset from the building's first cell to its middle. Size 3 covers offsets 0, 1 and 2 and
    // gives 1.0; size 2 gives 0.5, the line between its two cells.
    const float middle = static_cast<float>(granaryType->getSize()) * 0.5f - 0.5f;
    const Vec2i ghostPixel = pixelOf(Vec3f(static_cast<float>(placed.x) + middle,
                                           match.world->getMap()->getCell(placed)->getHeight() + 0.5f,
                                           static_cast<float>(placed.y) + middle));
    const Rgb before = pixel(bare, ghostPixel.x, ghostPixel.y);
    const Rgb after = pixel(ghosted, ghostPixel.x, ghostPixel.y);
    // The differences of the three channels are added up as absolute values, so the ghost counts
    // whether it makes the ground lighter, darker or of another colour.
    EXPECT_GT(std::fabs(after.r - before.r) + std::fabs(after.g - before.g) + std::fabs(after.b - before.b), 20.0f)
        << "no ghost at the site";

    // The rotation key turns it for a type that allows it, else not.
    gui->hotKey(keyEvent(SDLK_r));
    EXPECT_EQ(granaryType->getRotationAllowed() ? 1 : 0, gui->getSelectedFacing());
    // Read before the click, because the click ends the choice of a site that the facing belongs
    // to.
    const int facing = gui->getSelectedFacing();

    // The click gives the order at the ghost's cell.
    gui->mouseDownLeftGraphics(at.x, at.y, false);
    ASSERT_EQ(1u, requested().size());
    const NetworkCommand &record = requested()[0];
    EXPECT_EQ(nctGiveCommand, record.getNetworkCommandType());
    EXPECT_EQ(delver->getId(), record.getUnitId());
    EXPECT_EQ(build->getId(), record.getCommandTypeId());
    EXPECT_EQ(granaryType->getId(), record.getUnitTypeId());
    EXPECT_EQ(placed, record.getPosition());
    // The target id field has two uses: in an attack record it holds the enemy's id, in a building
    // record the facing, which is 0 or 1 here.
    EXPECT_EQ(facing, record.getTargetId()) << "a site order carries its facing";
    EXPECT_FALSE(gui->isSelectingPos());
    EXPECT_FALSE(gui->isChoosingBuildingSite());
    EXPECT_EQ(-1, gui->getDisplay()->getDownSelectedPos());
}

TEST_F(GuiInputGl, ATwoClickCommandCancelledByARightClickGivesNoOrder) {
    click(screenOf(own[1]));
    ASSERT_EQ(1, gui->getSelection()->getCount());
    const UnitType *type = own[1]->getType();
    const int moveCell = commandIndex(type, ccMove);
    pressCell(moveCell);
    ASSERT_TRUE(gui->isSelectingPos());
    EXPECT_EQ(moveCell, gui->getDisplay()->getDownSelectedPos());
    // The panel ignores clicks while a position is pending.
    const Vec2i stop = cellCentre(commandIndex(type, ccStop));
    gui->mouseDownLeftDisplay(stop.x, stop.y);
    EXPECT_TRUE(gui->isSelectingPos());
    // If the panel had taken the press, stop would have replaced the pending move, so the active
    // command is checked as well as the pending state.
    EXPECT_EQ(type->getCommandType(moveCell), gui->getActiveCommandType());

    // With nothing pending, the same right click on the ground would order a move, as the group
    // test shows. Here it may only drop the pending command.
    rightClick(screenOfCell(center));
    EXPECT_FALSE(gui->isSelectingPos());
    EXPECT_TRUE(requested().empty());

    // Given again with a left click: one order, then back to the commands.
    pressCell(moveCell);
    const Vec2i at = screenOfCell(center + Vec2i(2, 0));
    moveMouse(at);
    gui->mouseDownLeftGraphics(at.x, at.y, false);
    ASSERT_EQ(1u, requested().size());
    EXPECT_EQ(type->getCommandType(moveCell)->getId(), requested()[0].getCommandTypeId());
    EXPECT_EQ(own[1]->getId(), requested()[0].getUnitId());
    EXPECT_EQ(game->getMouseCellPos(), requested()[0].getPosition());
    EXPECT_FALSE(gui->isSelectingPos());

    // A minimap click with a position pending takes the cell as it is.
    clearRequested();
    pressCell(moveCell);
    // With the last argument true the numbers are a map cell and not a screen point, so there is
    // no mouse move and no picking first, and (5, 7) has to reach the record unchanged.
    gui->mouseDownLeftGraphics(5, 7, true);
    ASSERT_EQ(1u, requested().size());
    EXPECT_EQ(Vec2i(5, 7), requested()[0].getPosition());
    // The marker of the earlier order may still be showing at its own cell; the check fails only
    // if a marker stands at the minimap's cell.
    EXPECT_FALSE(gui->getMouse3d()->isEnabled() && gui->getPosObjWorld() == Vec2i(5, 7));
}

TEST_F(GuiInputGl, ControlGroupsAreSetAddedToAndRecalledAndASecondQuickRecallCentresTheCamera) {
    // Replaced before the first group key, so all the recall times compared later come from the
    // same clock.
    Chrono::replaceTickSource(fakeTickSource);
    Selection *selection = gui->getSelection();
    selection->select(own[0]);
    selection->select(own[1]);
    {
        HeldKeys ctrl{SDL_SCANCODE_LCTRL};
        gui->groupKey(2);
    }
    selection->clear();
    selection->select(own[2]);
    {
        // The right Ctrl with the left Shift, where the other blocks use the left Ctrl, shows that
        // the keys of both sides count.
        HeldKeys ctrlShift{SDL_SCANCODE_RCTRL, SDL_SCANCODE_LSHIFT};
        gui->groupKey(2);
    }
    EXPECT_EQ(3u, selection->getGroupUnitIds(2).size()) << "Ctrl and Shift add to the group";

    // Ctrl alone replaces a group; on group 10 (index 9) too.
    {
        HeldKeys ctrl{SDL_SCANCODE_LCTRL};
        gui->groupKey(9);
    }
    EXPECT_EQ(std::vector<int>{own[2]->getId()}, selection->getGroupUnitIds(9));

    GameCamera *camera = game->getGameCamera();
    const Vec3f away(5.0f, 18.0f, 5.0f);
    camera->setPos(away);
    selection->clear();
    gui->groupKey(2);
    EXPECT_EQ(3, selection->getCount());
    EXPECT_FLOAT_EQ(away.x, camera->getPos().x) << "the first recall only selects";
    // The first recall was at 100000 and the next comes at 100800, inside the 1500 ms window.
    fakeTicks += 800;
    gui->groupKey(2);
    const Vec3f reference = selection->getReferencePosition();
    EXPECT_FLOAT_EQ(reference.x, camera->getPos().x) << "a second recall within 1.5 s centres the camera";

    camera->setPos(away);
    // The next recall is at 102400. That is 1600 ms after the recall before it, and only 2400 ms
    // after the first one, so the window is counted from the latest recall.
    fakeTicks += 1600;
    gui->groupKey(2);
    EXPECT_FLOAT_EQ(away.x, camera->getPos().x) << "too late for centring";

    // Shift adds a group to the selection; a recall of another group
    // replaces it.
    selection->clear();
    selection->select(own[0]);
    gui->groupKey(9);
    EXPECT_EQ(1, selection->getCount());
    EXPECT_TRUE(selection->hasUnit(own[2]));
    {
        HeldKeys shift{SDL_SCANCODE_RSHIFT};
        gui->groupKey(2);
    }
    // own[2] was already selected and is in group 2 as well, so adding the three units of that
    // group gives 3 and not 4.
    EXPECT_EQ(3, selection->getCount());

    // Ctrl with an empty selection empties the group and reports nothing;
    // Ctrl and Shift leave it as it is.
    selection->clear();
    {
        HeldKeys ctrlShift{SDL_SCANCODE_LCTRL, SDL_SCANCODE_LSHIFT};
        gui->groupKey(9);
    }
    EXPECT_EQ(1u, selection->getGroupUnitIds(9).size());
    {
        HeldKeys ctrl{SDL_SCANCODE_LCTRL};
        gui->groupKey(9);
    }
    EXPECT_TRUE(selection->getGroupUnitIds(9).empty());
    EXPECT_FALSE(consoleHas("GroupAssignFailed"));
}

TEST_F(GuiInputGl, ThePanelShowsAWorkerABuildingAndAMixedSelectionAndItsPortraitGridGrows) {
    Selection *selection = gui->getSelection();
    // A reference to the live panel, so each check below reads it as the last selection change
    // left it, with no frame drawn in between.
    const Display &display = *gui->getDisplay();
    Faction *faction = match.world->getFaction(0);

    // A worker: its name, its six commands in their cells, no cancel cell
    // while it stands idle.
    Unit *delver = place(0, "delver", center);
    selection->select(delver);
    EXPECT_EQ(formatNameForDisplay(delver->getFullName(true)), display.getTitle());
    EXPECT_EQ(formatNameForDisplay(delver->getDesc(true)), display.getText());
    EXPECT_EQ(-1, display.getProgressBar());
    const UnitType *worker = delver->getType();
    for (int i = 0; i < worker->getCommandTypeCount(); ++i) {
        EXPECT_EQ(worker->getCommandType(i), display.getCommandType(i)) << i;
        EXPECT_EQ(worker->getCommandType(i)->getClass(), display.getCommandClass(i)) << i;
    }
    EXPECT_EQ(nullptr, display.getDownImage(Display::cancelPos));
    const Vec2i moveCell = cellCentre(commandIndex(worker, ccMove));
    gui->mouseMoveDisplay(moveCell.x, moveCell.y);
    EXPECT_EQ(formatNameForDisplay(worker->getFirstCommandTypeOfClass(ccMove)->getDesc(delver->getTotalUpgrade(), true)),
              display.getInfoText());

    // A building: its production commands, white while the faction can pay,
    // red once it cannot; its meeting point in cell 14.
    Unit *citadel = place(0, "citadel", center + Vec2i(10, -4));
    selection->clear();
    selection->select(citadel);
    const UnitType *castle = citadel->getType();
    const int produce = commandIndex(castle, ccProduce);
    ASSERT_GE(produce, 0);
    EXPECT_EQ(castle->getCommandType(produce), display.getCommandType(produce));
    const auto near = [](const Vec3f &a, const Vec3f &b) {
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    };
    EXPECT_TRUE(near(Vec3f(1, 1, 1), display.getDownImageColor(produce)));
    // A building type without a meeting point has to leave the cell empty, so the expected image
    // may be null.
    EXPECT_EQ(castle->hasMeetingPoint() ? castle->getMeetingPointImage() : nullptr,
              display.getDownImage(Display::meetingPointPos));
    const ResourceType *ore = match.world->getTechTree()->getResourceType("ore");
    // Adding the negative of the present amount brings the ore to exactly 0, whatever the match
    // started with.
    faction->incResourceAmount(ore, -faction->getResource(ore, true)->getAmount());
    // The colour is read on the next line, so the panel is told to work out its cells again here,
    // after the ore is gone.
    gui->onSelectionStateChanged();
    EXPECT_TRUE(near(Vec3f(1, 0, 0), display.getDownImageColor(produce))) << "nothing left to pay with";

    // A mixed selection: stop, move and attack as common commands, no build.
    selection->clear();
    selection->select(delver);
    selection->select(own[0]);
    ASSERT_EQ(2, selection->getCount());
    ASSERT_FALSE(selection->isUniform());
    EXPECT_EQ(ccStop, display.getCommandClass(0));
    EXPECT_EQ(ccMove, display.getCommandClass(1));
    EXPECT_EQ(ccAttack, display.getCommandClass(2));
    // In a mixed selection a cell stands for a class of command shared by different types, so it
    // has a class but no command type of its own.
    EXPECT_EQ(nullptr, display.getCommandType(1));
    for (int i = 0; i < Display::downCellCount; ++i) EXPECT_NE(ccBuild, display.getCommandClass(i)) << i;
    EXPECT_NE(nullptr, display.getDownImage(Display::cancelPos));
    const Vec2i common = cellCentre(1);
    gui->mouseMoveDisplay(common.x, common.y);
    EXPECT_EQ(formatNameForDisplay(Lang::getInstance().getString("CommonCommand") + ": " +
                                   worker->getFirstCommandTypeOfClass(ccMove)->toString(true)),
              display.getInfoText());
    gui->mouseMoveOutsideDisplay();
    EXPECT_EQ(-1, gui->getLastPosDisplay());

    // The portrait grid: 4 x 4 cells of 32 up to 16 units, 5 x 5 of 26 from
    // the 17th, 6 x 6 of 22 from the 26th.
    selection->clear();
    for (int i = 0; i < 26; ++i) {
        // Rows of six with two cells between units: i = 7 aims at offset (-10, -10) from the
        // centre. placeUnit may move a unit if its cell is taken.
        selection->select(place(0, "delver", center + Vec2i(-12 + (i % 6) * 2, -12 + (i / 6) * 2)));
        const int count = selection->getCount();
        if (count == 16 || count == 17 || count == 26) {
            // The side is the smallest whose square holds the count: 16 fits 4 x 4, 17 needs 5 x 5
            // and 26 needs 6 x 6. The cells shrink to match, so the grid stays nearly as wide: 4 *
            // 32 = 128, 5 * 26 = 130, 6 * 22 = 132.
            SCOPED_TRACE(count);
            EXPECT_EQ(count == 16 ? 4 : count == 17 ? 5 : 6, display.getUpCellSideCount());
            EXPECT_EQ(count == 16 ? 32 : count == 17 ? 26 : 22, display.getUpImageSize());
        }
    }
    EXPECT_EQ(26, selection->getCount());
}

TEST_F(GuiInputGl, TheSavedGuiReadsBackWithNoCommandPending) {
    Unit *delver = place(0, "delver", center);
    gui->getSelection()->select(delver);
    {
        HeldKeys ctrl{SDL_SCANCODE_LCTRL};
        gui->groupKey(4);
    }
    const int buildCell = commandIndex(delver->getType(), ccBuild);
    pressCell(buildCell);
    const auto *build = static_cast<const BuildCommandType *>(delver->getType()->getCommandType(buildCell));
    const int granary = buildingIndex(build, "granary");
    pressCell(granary);
    // Saved in the middle of choosing a site, so the node holds a pending command and the load can
    // be seen to drop it.
    ASSERT_TRUE(gui->isSelectingPos());
    const Vec2i site = freeSite(center + Vec2i(8, 0), build->getBuilding(granary)->getSize());
    moveMouse(screenOfCell(site));
    ASSERT_TRUE(gui->isValidPosObjWorld());

    Shared::Xml::XmlTree tree;
    tree.init("Game");
    gui->saveGame(tree.getRootNode());
    const std::string path = files.file("gui.xml");
    tree.save(path);
    // Asks xmllint for one value and cuts the line break off its end. The query sits in single
    // quotes for the shell, so it may use none itself. Error output is dropped; if the tool cannot
    // run, the result is an empty string and the comparisons fail.
    const auto xpath = [&](const std::string &query) {
        const std::string command = "xmllint --xpath '" + query + "' " + path + " 2>/dev/null";
        FILE *pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[256];
        while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
        if (pipe != nullptr) pclose(pipe);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    EXPECT_EQ("1", xpath("count(/Game/Gui/Display)"));
    EXPECT_EQ("1", xpath("count(/Game/Gui/Selection)"));
    EXPECT_EQ("1", xpath("string(/Game/Gui/@selectingPos)"));
    EXPECT_EQ("granary", xpath("string(/Game/Gui/@choosenBuildingType)"));
    EXPECT_EQ("0", xpath("string(/Game/Gui/@choosenBuildingTypeFactionIndex)"));
    EXPECT_EQ(gui->getPosObjWorld().toText(), xpath("string(/Game/Gui/@posObjWorld)"));

    // Moves the frame counter on after the save, so the frame number expected from the loading Gui
    // is that of the load.
    for (int i = 0; i < 3; ++i) game->countRenderedFrame();
    loaded = std::make_unique<Gui>();
    loaded->init(game);
    Shared::Xml::XmlTree readBack;
    readBack.load(path);
    loaded->loadGame(readBack.getRootNode(), match.world.get());
    EXPECT_EQ(gui->getPosObjWorld(), loaded->getPosObjWorld());
    EXPECT_TRUE(loaded->isValidPosObjWorld());
    EXPECT_EQ(build->getBuilding(granary), loaded->getBuilding());
    EXPECT_EQ(granary, loaded->getActivePos());
    EXPECT_EQ(gui->getLastPosDisplay(), loaded->getLastPosDisplay());
    EXPECT_EQ(gui->getRandom().getLastNumber(), loaded->getRandom().getLastNumber());
    EXPECT_EQ(gui->getLastGroupRecall(), loaded->getLastGroupRecall());
    EXPECT_EQ(game->getRenderFrameCount(), loaded->getLastQuadCalcFrame()) << "the skip counts from the load";
    // The file says selectingPos is 1, yet the loaded Gui must not wait for a click. The building,
    // the active cell and the position come back, but the command they belonged to does not.
    EXPECT_FALSE(loaded->isSelectingPos()) << "no command is pending after a load";
    EXPECT_FALSE(loaded->isSelectingBuilding());
    EXPECT_FALSE(loaded->isChoosingBuildingSite());
    EXPECT_EQ(nullptr, loaded->getActiveCommandType());
    EXPECT_EQ(0, loaded->getSelectedFacing());
    EXPECT_TRUE(loaded->getSelection()->hasUnit(delver));
    EXPECT_EQ(std::vector<int>{delver->getId()}, loaded->getSelection()->getGroupUnitIds(4));
    EXPECT_EQ(gui->getDisplay()->getTitle(), loaded->getDisplay()->getTitle());
}

TEST_F(GuiInputGl, ADamagedSavedGuiFailsCleanlyAndACellOffTheMapIsNoValidSite) {
    Shared::Xml::XmlTree tree;
    tree.init("Game");
    gui->saveGame(tree.getRootNode());
    const std::string path = files.file("gui_good.xml");
    tree.save(path);
    std::ifstream in(path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string good = buffer.str();
    // The changes below replace exact pieces of this text, so a different way of writing the
    // attributes shows up here first.
    ASSERT_NE(std::string::npos, good.find("minQuadSize=\"20\""));

    // Reads the saved text with one change made.
    const auto loadWith = [&](const std::string &from, const std::string &to) {
        // Each call starts again from the good text and replaces only the first match, so changes
        // from earlier calls do not add up.
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        const std::string damaged = files.file("gui_damaged.xml");
        // The stream is a temporary and closes at the end of the statement, so the whole text is
        // on disk before it is loaded.
        std::ofstream(damaged) << text;
        Shared::Xml::XmlTree readBack;
        readBack.load(damaged);
        // Stored in the fixture before loadGame runs, so that the Gui can still be examined when
        // the load throws.
        loaded = std::make_unique<Gui>();
        loaded->init(game);
        loaded->loadGame(readBack.getRootNode(), match.world.get());
    };
    struct Damage {
        const char *what;
        std::string from;
        std::string to;
    };
    // Replacing activeCommandClass with new attributes followed by the same word puts them in
    // front of it. The match has factions 0 and 1: index 2 does not exist, and faction 1 exists
    // but has no granary. For the generator state, digits are put before the saved number, so 42
    // would become 999999942.
    const std::vector<Damage> damages = {
        {"a building of a faction beyond the match's", "activeCommandClass",
         "choosenBuildingType=\"granary\" choosenBuildingTypeFactionIndex=\"2\" activeCommandClass"},
        {"a negative faction index", "activeCommandClass",
         "choosenBuildingType=\"granary\" choosenBuildingTypeFactionIndex=\"-1\" activeCommandClass"},
        {"a building its faction lacks", "activeCommandClass",
         "choosenBuildingType=\"granary\" choosenBuildingTypeFactionIndex=\"1\" activeCommandClass"},
        {"a number that is none", "minQuadSize=\"20\"", "minQuadSize=\"2O\""},
        {"a generator state out of range", "random=\"", "random=\"9999999"},
        {"a broken cell", "posObjWorld=\"x [54] y [14]\"", "posObjWorld=\"54, 14\""},
        {"a missing attribute", "minQuadSize=\"20\"", ""},
        {"a missing faction index", "activeCommandClass", "choosenBuildingType=\"granary\" activeCommandClass"},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.what);
        const std::string error = ZorvanTest::errorOf([&] { loadWith(damage.from, damage.to); });
        // An empty text would mean that the load went through without an error.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(Vec2i(54, 14), loaded->getPosObjWorld()) << "nothing of the Gui changed";
        EXPECT_EQ(nullptr, loaded->getBuilding());
    }

    // A building of the right faction loads; a cell off the map loads as no
    // valid site even when the file says it is one.
    loadWith("activeCommandClass",
             "choosenBuildingType=\"granary\" choosenBuildingTypeFactionIndex=\"0\" activeCommandClass");
    EXPECT_EQ("granary", loaded->getBuilding()->getName(false));
    // Both attributes are matched as one piece, so they must stand next to each other in this
    // order in the saved text.
    loadWith("posObjWorld=\"x [54] y [14]\" validPosObjWorld=\"0\"",
             "posObjWorld=\"x [5000] y [14]\" validPosObjWorld=\"1\"");
    // The position is kept as it was read; only the claim that it is a valid site is dropped.
    EXPECT_EQ(Vec2i(5000, 14), loaded->getPosObjWorld());
    EXPECT_FALSE(loaded->isValidPosObjWorld());
    loadWith("validPosObjWorld=\"0\"", "validPosObjWorld=\"7\"");
    EXPECT_TRUE(loaded->isValidPosObjWorld()) << "any other number on the map is true";
}

}  // namespace
