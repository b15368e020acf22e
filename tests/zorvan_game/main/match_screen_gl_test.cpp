// The shipped scenario First Watch in the game's window (under Xvfb), played
// through the program's own event pump with synthetic SDL keys and clicks
// and read back from the drawn frames: the scenario's objective box shows at
// the start, closes on its button and leaves no dead spot behind; its
// display text shows once the box is gone; its last words come before the
// leave question; the held console key shows the history over its dark band,
// the performance key the frame line, the network key the connections of a
// network match clear of the bars, the debug key legible lines above the
// minimap; every click on a shown menu or box leaves the world alone; a team
// question over the leave question is drawn on top and takes the click;
// where a box and a menu entry overlap only the layer drawn on top acts; a
// loaded burning site is drawn as the saved match drew it; the two armies
// wear their team colours; the player's chat line is headed in faction 0's
// colour; the panel's texts stay inside the window; a button's hover text
// goes with the pointer and with the button, also after a defeat; the build menu shows
// each building in a picture of its own; the field stays readable at night;
// a raid on the citadel shows its warning on the minimap; the minimap shows
// the explored terrain in its colours, water apart from grass.

#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../game/fallen_units.h"
#include "../game/scenario_game_settings.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_message_box.h"
#include "facilities/popup_menu.h"
#include "game/console/console.h"
#include "game/game.h"
#include "game/game_camera.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/particle_system.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture2d.h"
#include "graphics/unit_particle_system.h"
#include "graphics/renderer.h"
#include "gui/display.h"
#include "gui/selection.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "platform/sdl/thread.h"
#include "first_watch_in_window.h"
#include "program_window_start.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "types/command_type.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/minimap.h"
#include "world/scenario.h"
#include "world/surface_cell.h"
#include "world/time_flow.h"
#include "world/water_effects.h"
#include "world/world.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;

namespace {

struct Rect {
    int left, bottom, right, top;
};

// Pixels of a frame's rectangle that a test counts.
struct FrameRect {
    Rect at;
    std::vector<unsigned char> rgb;

    explicit FrameRect(const Rect &rect)
        : at(rect), rgb(ZorvanTest::readFrameRect(rect.left, rect.bottom, rect.right, rect.top)) {}

    int width() const { return at.right - at.left; }
    template <typename Test>
    int count(Test test) const {
        int found = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) found += test(rgb[i], rgb[i + 1], rgb[i + 2]);
        return found;
    }
    // The rows (from the rectangle's bottom) where the other frame differs.
    std::set<int> rowsChangedFrom(const FrameRect &other) const {
        std::set<int> rows;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const int difference = std::abs(rgb[i] - other.rgb[i]) + std::abs(rgb[i + 1] - other.rgb[i + 1]) +
                                   std::abs(rgb[i + 2] - other.rgb[i + 2]);
            if (difference > 90) rows.insert(static_cast<int>(i / 3) / width());
        }
        return rows;
    }
    int changedFrom(const FrameRect &other) const {
        int changed = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            changed += std::abs(rgb[i] - other.rgb[i]) + std::abs(rgb[i + 1] - other.rgb[i + 1]) +
                           std::abs(rgb[i + 2] - other.rgb[i + 2]) >
                       90;
        }
        return changed;
    }
};

Rect rectOf(const GraphicComponent &component) {
    return {component.getX(), component.getY(), component.getX() + component.getW(),
            component.getY() + component.getH()};
}

class MatchScreen : public testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        // The pointer of the shared display may rest on the window's edge,
        // which would scroll the camera away.
        config.setBool("MouseMoveScrollsWorld", false, true);
        config.setString("NetPlayerName", "WWWWWW", true);
        config.setBool("AutoTest", false, true);
        start.open();
    }
    static void TearDownTestSuite() { start.close(); }

    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        game = ZorvanTest::startFirstWatch(start.program);
        ASSERT_NE(nullptr, game);
        scripts = game->getWorld()->getScriptManager();
        ASSERT_NE(nullptr, scripts);
        frame();
    }
    void TearDown() override { ZorvanTest::endFirstWatch(start.program); }

    void frame() { ZorvanTest::drawMatchFrame(*game); }
    static SDL_Keycode boundKey(const char *action) {
        const Config *keys = Config::findInstance(cfgMainKeys);
        return keys != nullptr ? keys->getSDLKey(action) : SDLK_UNKNOWN;
    }
    static void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    static void pushText(const char *text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    static void pushMouseMove(int x, int y) { ZorvanTest::pushPointerMove(x, y, screenH); }
    // A left click at a virtual point as a player gives it: the pointer
    // goes there, a frame is drawn, then the button goes down and up.
    void click(int x, int y) {
        pushMouseMove(x, y);
        frame();
        ZorvanTest::pushLeftClick(x, y, screenH);
    }

    // Lua run in the scenario's interpreter, as its handlers run.
    void runScript(const std::string &code) { scripts->getLuaScript().loadCode(code, "test"); }

    // The objective box's button while it is shown.
    Rect boxButton() const {
        const GraphicButton *button = scripts->getMessageBox().getButton(0);
        return button != nullptr ? rectOf(*button) : Rect{0, 0, 0, 0};
    }

    // Puts one of a faction's units (the player's by default) on the cell
    // under a virtual point, or on the nearest free cell; null when none
    // takes it.
    Unit *unitStandingAt(int x, int y, int factionIndex = 0) {
        Vec2i under(-1, -1);
        Renderer::getInstance().screenToCell(Vec2i(x, y), under);
        Faction *own = game->getWorld()->getFaction(factionIndex);
        Unit *unit = nullptr;
        for (int i = 0; i < own->getUnitCount() && unit == nullptr; ++i) {
            if (own->getUnit(i)->getType()->hasSkillClass(scMove)) unit = own->getUnit(i);
        }
        if (unit == nullptr || !game->getWorld()->getMap()->isInside(under)) return nullptr;
        for (int radius = 0; radius < 4; ++radius) {
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    try {
                        game->getWorld()->setUnitPosition(unit->getId(), under + Vec2i(dx, dy));
                        return unit;
                    } catch (const std::exception &) {
                        // Taken or outside: the next cell.
                    }
                }
            }
        }
        return nullptr;
    }
    // The player's first unit of a type, or null.
    Unit *firstOwnUnitOfType(const std::string &typeName) const {
        Faction *own = game->getWorld()->getFaction(0);
        for (int i = 0; i < own->getUnitCount(); ++i) {
            if (own->getUnit(i)->getType()->getName(false) == typeName) return own->getUnit(i);
        }
        return nullptr;
    }
    // A unit's orders as text: how many, and the current one's kind and
    // target cell; none for a unit that only stands.
    static std::string ordersOf(const Unit &unit) {
        const Command *command = unit.getCurrCommand();
        // An idle unit is given a stop of its own accord.
        if (command == nullptr || command->getCommandType()->getClass() == ccStop) return std::string();
        return std::to_string(unit.getCommandSize()) + " " +
               (command != nullptr ? command->getCommandType()->getName(false) + " " + command->getPos().getString()
                                   : std::string());
    }
    Vec2i screenOf(const Unit *unit) {
        const Shared::Graphics::Vec3f screen = Renderer::getInstance().projectToScreen(unit->getCurrMidHeightVector());
        return Vec2i(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    static ZorvanTest::ProgramWindowStart start;
    Game *game = nullptr;
    ScriptManager *scripts = nullptr;
};

ZorvanTest::ProgramWindowStart MatchScreen::start;

bool isWhite(int r, int g, int b) { return r > 170 && g > 170 && b > 170; }

// Which pixels of a frame's rectangle are white (a box's or a menu's text),
// and in how many pixels two such reads differ.
std::vector<bool> whiteMask(const FrameRect &read) {
    std::vector<bool> white;
    for (size_t i = 0; i < read.rgb.size(); i += 3) white.push_back(isWhite(read.rgb[i], read.rgb[i + 1], read.rgb[i + 2]));
    return white;
}
int differingPixels(const std::vector<bool> &a, const std::vector<bool> &b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i];
    return count;
}

}  // namespace

TEST_F(MatchScreen, TheObjectiveShowsAtTheStartClosesAndLeavesNoDeadSpotWhereItsButtonWas) {
    ASSERT_EQ(1u, scripts->getMessageQueue().size()) << "the scenario's start queues its objective";
    ASSERT_TRUE(scripts->getMessageBox().getEnabled());
    const Rect box = rectOf(scripts->getMessageBox());
    const Rect button = boxButton();
    ASSERT_GT(button.right, button.left);
    // The box's body between its header and its button, and its text.
    const Rect body{box.left + 5, button.top + 5, box.right - 5, box.top - 5};
    const FrameRect shown(body);
    EXPECT_GT(shown.count(isWhite), 200) << "the objective's text";

    click((button.left + button.right) / 2, (button.bottom + button.top) / 2);
    EXPECT_TRUE(scripts->getMessageQueue().empty());
    EXPECT_FALSE(scripts->getMessageBox().getEnabled()) << "no message is left, so the box goes";
    frame();
    const FrameRect closed(body);
    EXPECT_LT(closed.count(isWhite), 20) << "the box is gone";

    // A unit where the button was is selected by a click there.
    const int x = (button.left + button.right) / 2;
    const int y = (button.bottom + button.top) / 2;
    Unit *unit = unitStandingAt(x, y);
    ASSERT_NE(nullptr, unit);
    frame();
    const Vec2i at = screenOf(unit);
    ASSERT_TRUE(at.x > button.left && at.x < button.right && at.y > button.bottom - 20 && at.y < button.top + 20)
        << at.x << "," << at.y;
    game->getSelection()->clear();
    click(at.x, at.y);
    ASSERT_EQ(1, game->getSelection()->getCount());
    EXPECT_EQ(unit, game->getSelection()->getUnit(0));
}

// The scenario ends in the call that queues its last words: the player reads
// them first, and "Leave the battle?" comes when their box is closed.
TEST_F(MatchScreen, AtTheEndOfFirstWatchThePlayerReadsTheLastWordsBeforeTheLeaveQuestion) {
    scripts->onMessageBoxOk(true);
    ASSERT_GT(ZorvanTest::unitsOfTypeFall(*game->getWorld()->getFaction(0), "citadel"), 0) << "the citadel falls";
    // The match goes on a little; it looks for its end once a second.
    for (int update = 0; update < 40; ++update) game->update();
    game->tick();
    ASSERT_TRUE(game->getGameOver());
    ASSERT_TRUE(scripts->getMessageBox().getEnabled());
    EXPECT_EQ("The citadel has fallen.", scripts->getMessageBox().getText());
    EXPECT_FALSE(game->getMainMessageBox().getEnabled()) << "the question waits";
    const Rect box = rectOf(scripts->getMessageBox());
    const Rect button = boxButton();
    const Rect body{box.left + 5, button.top + 5, box.right - 5, box.top - 5};
    frame();
    EXPECT_GT(FrameRect(body).count(isWhite), 100) << "the last words are drawn";

    click((button.left + button.right) / 2, (button.bottom + button.top) / 2);
    EXPECT_FALSE(scripts->getMessageBox().getEnabled());
    ASSERT_TRUE(game->getMainMessageBox().getEnabled()) << "then the question";
    EXPECT_THAT(game->getMainMessageBox().getText(), testing::HasSubstr("Leave the battle?"));
    frame();
    const Rect question = rectOf(game->getMainMessageBox());
    EXPECT_GT(FrameRect(Rect{question.left + 5, question.top - 60, question.right - 5, question.top - 30})
                  .count(isWhite),
              30)
        << "drawn";
}

// The hover text of a panel button lasts as long as the button is under the
// pointer, also over the end of a lost match: it goes when the pointer moves
// to the end boxes, comes back over the button, and goes with the button when
// the hovered unit falls under the resting pointer.
TEST_F(MatchScreen, AfterADefeatTheHoverTextGoesWithThePointerAndWithTheButton) {
    scripts->onMessageBoxOk(true);
    Faction *own = game->getWorld()->getFaction(0);
    Unit *pikeman = firstOwnUnitOfType("pikeman");
    ASSERT_NE(nullptr, pikeman);
    game->getSelection()->clear();
    game->getSelection()->select(pikeman, false);
    game->getGui()->onSelectionChanged();
    const Display &display = *game->getGui()->getDisplay();
    int morphCell = -1;
    for (int i = 0; i < Display::downCellCount && morphCell < 0; ++i) {
        const CommandType *type = display.getCommandType(i);
        if (type != nullptr && type->getName(false) == "become_champion") morphCell = i;
    }
    ASSERT_GE(morphCell, 0) << "the Pikeman's panel offers Become Champion";
    const Metrics &metrics = Metrics::getInstance();
    const int buttonX = metrics.getDisplayX() + Display::computeDownX(morphCell) + Display::imageSize / 2;
    const int buttonY = metrics.getDisplayY() + Display::computeDownY(morphCell) + Display::imageSize / 2;
    // Where the hover text is drawn: below the buttons, across the panel.
    const Rect hoverText{metrics.getDisplayX(), metrics.getDisplayY() - 60, screenW, metrics.getDisplayY() + 145};
    const auto hoverTextPixels = [&]() {
        frame();
        return FrameRect(hoverText).count(isWhite);
    };
    // The pump hands on the pointer's first position once: a move first.
    pushMouseMove(300, 300);
    pushMouseMove(buttonX, buttonY);
    ASSERT_THAT(display.getInfoText(), testing::HasSubstr("Become Champion"));
    ASSERT_GT(hoverTextPixels(), 500) << "the hover text of Become Champion";

    ASSERT_GT(ZorvanTest::unitsOfTypeFall(*own, "citadel"), 0);
    for (int update = 0; update < 40; ++update) game->update();
    game->tick();
    ASSERT_TRUE(game->getGameOver());
    const Rect lastWords = boxButton();
    click((lastWords.left + lastWords.right) / 2, (lastWords.bottom + lastWords.top) / 2);
    ASSERT_TRUE(game->getMainMessageBox().getEnabled()) << "Leave the battle?";
    EXPECT_LT(hoverTextPixels(), 100) << "the pointer left the button for the end boxes";

    pushMouseMove(buttonX, buttonY);
    ASSERT_GT(hoverTextPixels(), 500) << "the pointer is back over the button";
    ASSERT_EQ(1, ZorvanTest::unitsOfTypeFall(*own, "pikeman"));
    // The match takes the fallen out of the selection, which refills the panel.
    for (int update = 0; update < 40; ++update) game->update();
    game->tick();
    ASSERT_TRUE(game->getSelection()->isEmpty());
    ASSERT_EQ(nullptr, display.getDownImage(morphCell)) << "the panel empties";
    EXPECT_LT(hoverTextPixels(), 100) << "nothing is under the pointer: " << display.getInfoText();
}

// A delver's build menu shows each building of the Highguard in a picture
// of its own: every two cells differ in much of their drawn pixels.
TEST_F(MatchScreen, TheBuildMenuShowsEveryBuildingInAPictureOfItsOwn) {
    scripts->onMessageBoxOk(true);
    Unit *delver = firstOwnUnitOfType("delver");
    ASSERT_NE(nullptr, delver);
    game->getSelection()->select({delver}, false);
    game->getGui()->onSelectionChanged();
    frame();
    const Display &display = *game->getGui()->getDisplay();
    const Metrics &metrics = Metrics::getInstance();
    const auto cellRect = [&](int i) {
        const int x = metrics.getDisplayX() + Display::computeDownX(i);
        const int y = metrics.getDisplayY() + Display::computeDownY(i);
        return Rect{x + 2, y + 2, x + Display::imageSize - 2, y + Display::imageSize - 2};
    };
    int build = Display::invalidPos;
    for (int i = 0; i < Display::downCellCount; ++i) {
        if (display.getCommandClass(i) == ccBuild) build = i;
    }
    ASSERT_NE(Display::invalidPos, build) << "a delver builds";
    const Rect buildCell = cellRect(build);
    click((buildCell.left + buildCell.right) / 2, (buildCell.bottom + buildCell.top) / 2);
    frame();
    std::vector<FrameRect> pictures;
    for (int i = 0; i < Display::downCellCount; ++i) {
        // The last cell takes the menu back.
        if (display.getDownImage(i) != nullptr && i != Display::cancelPos) {
            pictures.emplace_back(cellRect(i));
        }
    }
    ASSERT_EQ(4u, pictures.size()) << "citadel, granary, watchtower and archive";
    const int area = (Display::imageSize - 4) * (Display::imageSize - 4);
    for (size_t a = 0; a < pictures.size(); ++a) {
        for (size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_GT(pictures[a].changedFrom(pictures[b]), area / 8) << "cells " << a << " and " << b;
        }
    }
}

// At midnight the field stays readable under the shipped tileset's moon:
// the ground, the water and the roads of the view keep at least a third of
// their brightness at noon.
TEST_F(MatchScreen, AtMidnightTheFieldKeepsAThirdOfItsNoonBrightness) {
    scripts->onMessageBoxOk(true);
    runScript("clearDisplayText()");
    // The units look around: the field near them is explored.
    for (int update = 0; update < 40; ++update) game->update();
    const auto meanAt = [&](float hours) {
        Shared::Xml::XmlNode root("World");
        Shared::Xml::XmlNode *clock = root.addChild("TimeFlow");
        const TimeFlow *flow = game->getWorld()->getTimeFlow();
        clock->addAttribute("firstTime", "0");
        clock->addAttribute("time", std::to_string(hours));
        clock->addAttribute("lastTime", std::to_string(hours));
        clock->addAttribute("timeInc", std::to_string(flow->getTimeInc()));
        game->getWorld()->getTimeFlow()->loadGame(&root);
        frame();
        // The view left of the panel, below the display text.
        const FrameRect view(Rect{20, 120, 760, 620});
        double sum = 0;
        for (unsigned char value : view.rgb) sum += value;
        return sum / view.rgb.size();
    };
    const double noon = meanAt(12.0f);
    const double midnight = meanAt(0.5f);
    ASSERT_GT(noon, 40.0) << "the field is drawn";
    EXPECT_GE(midnight, noon / 3) << "noon " << noon << ", midnight " << midnight;
}

// A Marshfolk raider at the citadel raises an attack warning: the yellow
// mark on the minimap where the raider stands.
TEST_F(MatchScreen, ARaidOnTheCitadelShowsItsWarningOnTheMinimap) {
    scripts->onMessageBoxOk(true);
    const Metrics &metrics = Metrics::getInstance();
    const Rect minimapRect{metrics.getMinimapX(), metrics.getMinimapY(), metrics.getMinimapX() + metrics.getMinimapW(),
                           metrics.getMinimapY() + metrics.getMinimapH()};
    const auto isYellow = [](int r, int g, int b) { return r > 150 && g > 150 && b < 90; };
    frame();
    const int before = FrameRect(minimapRect).count(isYellow);
    Unit *raider = unitStandingAt(screenW / 2 + 60, screenH / 2, 1);
    ASSERT_NE(nullptr, raider);
    int frames = 0;
    while (game->getWorld()->getAttackEffects()->getSplashes().empty() && frames < 200) {
        game->update();
        ++frames;
    }
    ASSERT_FALSE(game->getWorld()->getAttackEffects()->getSplashes().empty()) << "no warning raised";
    for (int update = 0; update < 20; ++update) game->update();
    frame();
    EXPECT_GT(FrameRect(minimapRect).count(isYellow), before + 3) << "the warning on the minimap";
}

// The terrain the player's units have explored reads on the minimap: the
// surface cells they see stand well above the never explored ones, and the
// water they see apart from the grass. One unit stands at the shore nearest
// to the start, so that both are in sight.
TEST_F(MatchScreen, TheMinimapShowsTheExploredTerrainInItsColours) {
    scripts->onMessageBoxOk(true);
    runScript("clearDisplayText()");
    World *world = game->getWorld();
    const Map &map = *world->getMap();
    const auto isWater = [&](int sx, int sy) {
        const SurfaceCell *cell = map.getSurfaceCell(sx, sy);
        return cell->getObject() == nullptr && cell->getHeight() <= map.getWaterLevel();
    };
    Faction *own = world->getFaction(0);
    const Vec2i start = Map::toSurfCoords(own->getUnit(0)->getPos());
    const auto distance = [&start](int sx, int sy) { return std::abs(sx - start.x) + std::abs(sy - start.y); };
    Vec2i shore(-1, -1);
    for (int sy = 0; sy < map.getSurfaceH(); ++sy) {
        for (int sx = 0; sx < map.getSurfaceW(); ++sx) {
            if (isWater(sx, sy) && (shore.x < 0 || distance(sx, sy) < distance(shore.x, shore.y))) {
                shore = Vec2i(sx, sy);
            }
        }
    }
    ASSERT_GE(shore.x, 0) << "the map has water";
    Unit *scout = nullptr;
    for (int i = 0; i < own->getUnitCount() && scout == nullptr; ++i) {
        if (own->getUnit(i)->getType()->hasSkillClass(scMove)) scout = own->getUnit(i);
    }
    ASSERT_NE(nullptr, scout);
    bool placed = false;
    // Land cells towards the start, the nearest that takes the unit.
    const Vec2i toStart(start.x > shore.x ? 1 : -1, start.y > shore.y ? 1 : -1);
    for (int step = 2; step < 20 && !placed; ++step) {
        try {
            world->setUnitPosition(scout->getId(), shore * 2 + toStart * step);
            placed = true;
        } catch (const std::exception &) {
            // In the water or taken: one step further.
        }
    }
    ASSERT_TRUE(placed);
    for (int update = 0; update < 80; ++update) game->update();
    // The camera's heading over the far corner, where nothing is explored.
    game->getGameCamera()->setPosXZ(Shared::Graphics::Vec2f(static_cast<float>(map.getW() - 4), static_cast<float>(map.getH() - 4)));
    frame();

    const Metrics &metrics = Metrics::getInstance();
    const int mx = metrics.getMinimapX(), my = metrics.getMinimapY();
    const int mw = metrics.getMinimapW(), mh = metrics.getMinimapH();
    const FrameRect minimap(Rect{mx, my, mx + mw, my + mh});
    const Shared::Graphics::Pixmap2D &fog = *world->getMinimap()->getFowTexture()->getPixmap();
    const int surfaceW = map.getSurfaceW(), surfaceH = map.getSurfaceH();
    const auto fogAround = [&](int sx, int sy, bool seen) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = std::min(std::max(sx + dx, 0), surfaceW - 1);
                const int y = std::min(std::max(sy + dy, 0), surfaceH - 1);
                const float alpha = fog.getComponentf(x, y);
                if (seen ? alpha < 0.9f : alpha > 0.01f) return false;
            }
        }
        return true;
    };
    // Units and the camera's heading are drawn over the terrain.
    const auto nearAUnit = [&](int sx, int sy) {
        for (int f = 0; f < world->getFactionCount(); ++f) {
            for (int i = 0; i < world->getFaction(f)->getUnitCount(); ++i) {
                const Unit *unit = world->getFaction(f)->getUnit(i);
                // Its square: a surface cell and its size in pixels across,
                // its size in surface cells down; one cell more for the
                // filtered edges.
                const Vec2i at = Map::toSurfCoords(unit->getPos());
                const int size = unit->getType()->getSize();
                if (sx >= at.x - 1 && sx <= at.x + 1 + size && sy >= at.y - 1 && sy <= at.y + size) return true;
            }
        }
        return false;
    };
    const GameCamera *camera = game->getGameCamera();
    const int tipX = static_cast<int>(static_cast<float>(mw) / map.getW() * camera->getPos().x);
    const int tipY = mh - static_cast<int>(static_cast<float>(mh) / map.getH() * camera->getPos().z);
    struct Mean {
        double rgb[3] = {0, 0, 0};
        int pixels = 0;
        double brightness() const { return (rgb[0] + rgb[1] + rgb[2]) / 3; }
        double of(int c) const { return rgb[c]; }
        void add(const FrameRect &rect, int x, int y) {
            for (int c = 0; c < 3; ++c) rgb[c] += rect.rgb[(y * rect.width() + x) * 3 + c];
            ++pixels;
        }
        void finish() {
            for (double &c : rgb) c /= std::max(pixels, 1);
        }
    };
    Mean seen, unexplored, water, grass;
    const float xScale = static_cast<float>(mw) / surfaceW, yScale = static_cast<float>(mh) / surfaceH;
    for (int sy = 0; sy < surfaceH; ++sy) {
        for (int sx = 0; sx < surfaceW; ++sx) {
            const bool isSeen = fogAround(sx, sy, true);
            if ((!isSeen && !fogAround(sx, sy, false)) || nearAUnit(sx, sy)) continue;
            const SurfaceCell *cell = map.getSurfaceCell(sx, sy);
            const bool isGrass = cell->getObject() == nullptr && cell->getSurfaceType() == 0 && !isWater(sx, sy);
            for (int y = static_cast<int>(mh - (sy + 1) * yScale); y < static_cast<int>(mh - sy * yScale); ++y) {
                for (int x = static_cast<int>(sx * xScale); x < static_cast<int>((sx + 1) * xScale); ++x) {
                    if (std::abs(x - tipX) < 24 && std::abs(y - tipY) < 24) continue;
                    (isSeen ? seen : unexplored).add(minimap, x, y);
                    if (isSeen && isWater(sx, sy)) water.add(minimap, x, y);
                    if (isSeen && isGrass) grass.add(minimap, x, y);
                }
            }
        }
    }
    for (Mean *mean : {&seen, &unexplored, &water, &grass}) mean->finish();
    ASSERT_GT(seen.pixels, 150) << "the units see around them";
    ASSERT_GT(unexplored.pixels, 4000);
    ASSERT_GT(water.pixels, 8) << "the scout sees the water";
    ASSERT_GT(grass.pixels, 40);
    const std::string means = "seen " + std::to_string(seen.brightness()) + ", never explored " +
                              std::to_string(unexplored.brightness()) + ", grass " + std::to_string(grass.of(0)) +
                              " " + std::to_string(grass.of(1)) + " " + std::to_string(grass.of(2)) + ", water " +
                              std::to_string(water.of(0)) + " " + std::to_string(water.of(1)) + " " +
                              std::to_string(water.of(2));
    EXPECT_GE(seen.brightness(), 1.6 * unexplored.brightness()) << means;
    EXPECT_GE(grass.brightness(), 1.6 * unexplored.brightness()) << means;
    // Grass is green, water blue, each plainly so.
    EXPECT_GT(grass.of(1), grass.of(0) + 15) << means;
    EXPECT_GT(grass.of(1), grass.of(2) + 15) << means;
    EXPECT_GT(water.of(2), water.of(1) + 30) << means;
    EXPECT_GT(water.of(2), grass.of(2) + 60) << means;
}

TEST_F(MatchScreen, TheDisplayTextShowsOnceTheBoxIsClosed) {
    const Rect text{200, 650, 700, 700};
    runScript("setDisplayText('WatchHeld')");
    frame();
    const FrameRect behindTheBox(text);
    scripts->onMessageBoxOk(true);
    frame();
    const FrameRect shown(text);
    runScript("clearDisplayText()");
    frame();
    const FrameRect cleared(text);
    EXPECT_LT(behindTheBox.changedFrom(cleared), 20) << "not while a message waits";
    EXPECT_GT(shown.changedFrom(cleared), 150) << "the text at (200, 660)";
    EXPECT_GE(shown.rowsChangedFrom(cleared).size(), 8u);
}

TEST_F(MatchScreen, HeldKeysShowTheHistoryTheFrameLineTheConnectionsAndLegibleDebugLines) {
    scripts->onMessageBoxOk(true);
    for (int i = 0; i < 6; ++i) game->getConsole()->addLine("A LINE OF THE HISTORY " + std::to_string(i));
    const Console &console = *game->getConsole();
    const Rect band{console.getXPos(), console.getYPos(), console.getXPos() + 900,
                    console.getYPos() + 5 * console.getLineHeight()};
    const Rect frameLine{10, 540, 300, 575};
    const Rect debugText{10, 480, 500, 600};
    const Rect bottomEdge{100, 0, 600, 5};
    frame();
    const FrameRect bandBefore(band), frameLineBefore(frameLine), debugBefore(debugText), edgeBefore(bottomEdge);

    pushKey(SDL_KEYDOWN, boundKey("ShowFullConsole"));
    frame();
    const FrameRect held(band);
    pushKey(SDL_KEYUP, boundKey("ShowFullConsole"));
    frame();
    const FrameRect released(band);
    const auto dark = [](int r, int g, int b) { return r + g + b < 90; };
    EXPECT_GT(held.count(dark), bandBefore.count(dark) + 1000)
        << "the history's band at 0.8 while the key is held";
    EXPECT_LT(released.changedFrom(bandBefore), 300) << "and gone when it is released";

    pushKey(SDL_KEYDOWN, boundKey("RenderInGamePerformance"));
    pushKey(SDL_KEYUP, boundKey("RenderInGamePerformance"));
    frame();
    const FrameRect performance(frameLine);
    pushKey(SDL_KEYDOWN, boundKey("RenderInGamePerformance"));
    pushKey(SDL_KEYUP, boundKey("RenderInGamePerformance"));
    EXPECT_GT(performance.changedFrom(frameLineBefore), 40) << "the \"Frame:\" line at y 570";

    // The host's slots ("0: Not connected", ...) right of the minimap, below
    // the clock line, in a network match only.
    const Metrics &metrics = Metrics::getInstance();
    const int statusX = metrics.getMinimapX() + metrics.getMinimapW() + 5;
    const Rect status{statusX, metrics.getVirtualH() - 320, statusX + 300, metrics.getVirtualH() - 175};
    const Rect clockLine{10, metrics.getVirtualH() - 170, 500, metrics.getVirtualH() - 145};
    const Rect resourceBar{190, metrics.getVirtualH() - 50, 800, metrics.getVirtualH() - 5};
    // A letter reaches the match as SDL sends it: its key, then its text.
    const auto pressLetter = [](SDL_Keycode key) {
        pushKey(SDL_KEYDOWN, key);
        const char text[2] = {static_cast<char>(key), '\0'};
        pushText(text);
        pushKey(SDL_KEYUP, key);
    };
    const auto connectionsShownBy = [&](int &barsChanged) {
        frame();
        const FrameRect statusBefore(status), clockBefore(clockLine), resourcesBefore(resourceBar);
        pressLetter(boundKey("RenderNetworkStatus"));
        frame();
        const FrameRect statusShown(status), clockShown(clockLine), resourcesShown(resourceBar);
        pressLetter(boundKey("RenderNetworkStatus"));
        barsChanged = clockShown.changedFrom(clockBefore) + resourcesShown.changedFrom(resourcesBefore);
        return statusShown.count(isWhite) - statusBefore.count(isWhite);
    };
    int barsChanged = 0;
    EXPECT_LT(connectionsShownBy(barsChanged), 10) << "none in a match of this machine alone";
    const ControlType computer = game->getGameSettings()->getFactionControl(1);
    game->getGameSettings()->setFactionControl(1, ctNetwork);
    EXPECT_GT(connectionsShownBy(barsChanged), 100) << "the connections' lines of a network match";
    EXPECT_LT(barsChanged, 40) << "the clock line and the resource bar stay clear";
    game->getGameSettings()->setFactionControl(1, computer);

    pushKey(SDL_KEYDOWN, boundKey("HotKeyShowDebug"));
    pushKey(SDL_KEYUP, boundKey("HotKeyShowDebug"));
    frame();
    const FrameRect debug(debugText), edge(bottomEdge);
    pushKey(SDL_KEYDOWN, boundKey("HotKeyShowDebug"));
    pushKey(SDL_KEYUP, boundKey("HotKeyShowDebug"));
    EXPECT_GT(debug.changedFrom(debugBefore), 300) << "ink near (10, 562)";
    EXPECT_GE(debug.rowsChangedFrom(debugBefore).size(), 30u) << "spread over several lines";
    EXPECT_LT(edge.changedFrom(edgeBefore), 10) << "nothing on the bottom edge";
}

// A shown box or menu takes every click on it, of either button, on its
// face, its buttons and the lines of its frame: the selection behind it
// stays as it was and gets no order. A left click that went through would
// select the unit that stands under it (or clear the selection), a right
// click would send the selection to the ground. A double click on a button
// ends with the box's click, though the first press closed the box.
TEST_F(MatchScreen, ClicksOnAShownBoxOrMenuLeaveTheSelectionAndItsOrdersAlone) {
    enum Widget { scenarioBox, endOfBattleBox, inGameMenu };
    const struct {
        const char *name;
        Widget widget;
    } widgets[] = {{"the scenario's box", scenarioBox},
                   {"the end-of-battle box", endOfBattleBox},
                   {"the in-game menu", inGameMenu}};
    const struct {
        const char *name;
        Uint8 button;
    } buttons[] = {{"left", SDL_BUTTON_LEFT}, {"right", SDL_BUTTON_RIGHT}};
    enum Spot { onItsFace, aButton, leftFrameLine, topFrameLine, doubleClickOnAButton };
    const struct {
        const char *name;
        Spot spot;
    } spots[] = {{"its face", onItsFace},
                 {"a button", aButton},
                 {"its frame's left line", leftFrameLine},
                 {"its frame's top line", topFrameLine},
                 {"a button, twice", doubleClickOnAButton}};
    bool fresh = true;
    for (const auto &widget : widgets) {
        for (const auto &mouseButton : buttons) {
            for (const auto &at : spots) {
                if (at.spot == doubleClickOnAButton && mouseButton.button != SDL_BUTTON_LEFT) continue;
                const bool onAButton = at.spot == aButton || at.spot == doubleClickOnAButton;
                SCOPED_TRACE(std::string(widget.name) + ", " + mouseButton.name + " click on " + at.name);
                // Each case in a match of its own.
                if (!fresh) {
                    TearDown();
                    SetUp();
                }
                fresh = false;
                // Shows the widget; its rectangle and the button to click.
                const GraphicComponent *shown = nullptr;
                const GraphicComponent *target = nullptr;
                if (widget.widget == scenarioBox) {
                    shown = &scripts->getMessageBox();
                    target = scripts->getMessageBox().getButton(0);
                } else if (widget.widget == endOfBattleBox) {
                    scripts->onMessageBoxOk(true);
                    game->showWinMessage();
                    shown = &game->getMainMessageBox();
                    target = game->getMainMessageBox().getButton(1);
                } else {
                    scripts->onMessageBoxOk(true);
                    game->showInGameMenu(true);
                    const std::vector<GraphicButton> &items = game->getInGameMenu().getButtons();
                    ASSERT_GE(game->getExitGameMenuIndex(), 0);
                    ASSERT_LT(game->getExitGameMenuIndex(), static_cast<int>(items.size()));
                    shown = &game->getInGameMenu();
                    target = &items[static_cast<size_t>(game->getExitGameMenuIndex())];
                }
                for (int step = 0; step < 100; ++step) GraphicComponent::update();
                ASSERT_NE(nullptr, target);
                const Rect face = rectOf(*shown);
                const Rect button = rectOf(*target);
                // The face: a box's left margin halfway up, the menu's title
                // (its entries span its width).
                int x = (button.left + button.right) / 2;
                int y = (button.bottom + button.top) / 2;
                if (!onAButton && widget.widget == inGameMenu) {
                    x = (face.left + face.right) / 2;
                    y = face.top - 8;
                } else if (at.spot == onItsFace) {
                    x = face.left + 8;
                    y = (face.bottom + face.top) / 2;
                }
                if (at.spot == leftFrameLine) {
                    x = face.left;
                    y = (face.bottom + face.top) / 2;
                } else if (at.spot == topFrameLine) {
                    x = (face.left + face.right) / 2;
                    y = face.top;
                }
                ASSERT_TRUE(onAButton || !(x >= button.left && x < button.right && y >= button.bottom &&
                                           y < button.top));

                // Under the point, for a left click a unit to select, for a
                // right click the ground to send the selection to; another
                // unit is selected.
                frame();
                Unit *behind = nullptr;
                // On the frame's lines the world may hold no unit: a click
                // that went through would then clear the selection.
                if (mouseButton.button == SDL_BUTTON_LEFT) {
                    behind = unitStandingAt(x, y);
                    ASSERT_TRUE(behind != nullptr || at.spot == leftFrameLine || at.spot == topFrameLine);
                }
                // The pikeman: a warrior is given no work of its own.
                Unit *selected = nullptr;
                Faction *own = game->getWorld()->getFaction(0);
                for (int i = 0; i < own->getUnitCount() && selected == nullptr; ++i) {
                    Unit *unit = own->getUnit(i);
                    if (unit != behind && unit->getType()->getName(false) == "pikeman") selected = unit;
                }
                ASSERT_NE(nullptr, selected);
                game->getSelection()->clear();
                game->getSelection()->select(selected, false);
                // An idle unit is given its stop first.
                for (int update = 0; update < 10; ++update) game->update();
                const std::string ordersBefore = ordersOf(*selected);

                pushMouseMove(x, y);
                frame();
                ZorvanTest::pushClick(mouseButton.button, x, y, screenH);
                if (at.spot == doubleClickOnAButton) ZorvanTest::pushClick(mouseButton.button, x, y, screenH);
                // An order given reaches the unit within a network frame.
                for (int update = 0; update < 10; ++update) game->update();
                ASSERT_EQ(1, game->getSelection()->getCount()) << "the selection stays";
                EXPECT_EQ(selected, game->getSelection()->getUnit(0));
                EXPECT_EQ(ordersBefore, ordersOf(*selected)) << "and gets no order";
            }
        }
    }
}

// The leave question is up (Escape, then Exit game, by clicks) when the
// other army asks to join the player's team: the question drawn on top at
// the Yes button is the team question, and a click there answers it, not
// the leave question, which stays up and is drawn again.
TEST_F(MatchScreen, ATeamQuestionArrivingOverTheLeaveQuestionIsDrawnOnTopAndTakesTheClick) {
    scripts->onMessageBoxOk(true);
    game->getGameSettings()->setNetworkPlayerName(1, "Bravo");
    pushKey(SDL_KEYDOWN, boundKey("ExitKey"));
    pushKey(SDL_KEYUP, boundKey("ExitKey"));
    ASSERT_TRUE(game->isInGameMenuShown()) << "Escape opens the menu";
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const GraphicButton &exitEntry =
        game->getInGameMenu().getButtons()[static_cast<size_t>(game->getExitGameMenuIndex())];
    click(exitEntry.getX() + exitEntry.getW() / 2, exitEntry.getY() + exitEntry.getH() / 2);
    const GraphicMessageBox &leave = game->getMainMessageBox();
    ASSERT_TRUE(leave.getEnabled()) << "the leave question is up";

    Faction *own = game->getWorld()->getFaction(0);
    Faction *asker = game->getWorld()->getFaction(1);
    ASSERT_NE(own->getTeam(), asker->getTeam());
    game->getCommander()->trySwitchTeam(asker, own->getTeam());
    GraphicMessageBox &question = game->getSwitchTeamConfirmMessageBox();
    for (int update = 0; update < 40 && !question.getEnabled(); ++update) game->update();
    ASSERT_TRUE(question.getEnabled()) << "the team question is asked";
    ASSERT_TRUE(leave.getEnabled());
    for (int step = 0; step < 100; ++step) GraphicComponent::update();

    // The box's face from its text down to its buttons: the frame with both
    // boxes shows there what the team question alone shows, not what the
    // leave question alone shows.
    const GraphicButton *yes = question.getButton(0);
    ASSERT_NE(nullptr, yes);
    const Rect face{question.getX() + 5, yes->getY(), question.getX() + question.getW() - 5,
                    question.getY() + question.getH() - 30};
    const auto whiteOf = [](const FrameRect &read) { return whiteMask(read); };
    const auto differing = differingPixels;
    frame();
    const std::vector<bool> both = whiteOf(FrameRect(face));
    game->getMainMessageBox().setEnabled(false);
    frame();
    const std::vector<bool> questionAlone = whiteOf(FrameRect(face));
    game->getMainMessageBox().setEnabled(true);
    question.setEnabled(false);
    frame();
    const std::vector<bool> leaveAlone = whiteOf(FrameRect(face));
    question.setEnabled(true);
    const int between = differing(questionAlone, leaveAlone);
    ASSERT_GT(between, 100) << "the two boxes read differently";
    EXPECT_LT(differing(both, questionAlone), between / 10) << "the team question is drawn on top";

    const int yesX = yes->getX() + yes->getW() / 2;
    const int yesY = yes->getY() + yes->getH() / 2;
    const GraphicButton *leaveYes = leave.getButton(0);
    ASSERT_TRUE(yesX > leaveYes->getX() && yesX < leaveYes->getX() + leaveYes->getW() &&
                yesY > leaveYes->getY() && yesY < leaveYes->getY() + leaveYes->getH())
        << "the two Yes buttons lie on each other";
    click(yesX, yesY);
    EXPECT_FALSE(question.getEnabled()) << "the click answered the team question";
    for (int update = 0; update < 40 && asker->getTeam() != own->getTeam(); ++update) game->update();
    EXPECT_EQ(own->getTeam(), asker->getTeam()) << "with Yes";
    EXPECT_FALSE(game->isQuitRequested()) << "and did not leave";
    EXPECT_TRUE(leave.getEnabled()) << "the leave question stays up";
}

// Each of the team question, the defeat question and the error box up, the
// in-game menu opened (by Escape) before it or after it, a click where an
// entry of the menu lies over the box (on a button of the box, where one
// lies under the entry): the layer drawn on top there, read back from the
// frame (what shows there with both is what that layer alone shows), is
// the one the click answers, and the layer beneath does nothing: no entry
// of a menu under a box is carried out (no pause, save, team list or
// question), no box under a menu entry is answered or taken away.
TEST_F(MatchScreen, WhereABoxAndAMenuEntryOverlapOnlyTheLayerDrawnOnTopTakesTheClick) {
    enum Box { teamQuestion, defeatQuestion, errorBox };
    enum Entry { pauseEntry, saveEntry, joinTeamEntry, exitEntry };
    const struct {
        Box box;
        bool menuFirst;
        Entry entry;
        const char *name;
    } cases[] = {
        {teamQuestion, false, pauseEntry, "the team question, then the menu, over Pause"},
        {teamQuestion, false, saveEntry, "the team question, then the menu, over Save game"},
        {teamQuestion, true, joinTeamEntry, "the menu, then the team question, over Join another team"},
        {teamQuestion, true, exitEntry, "the menu, then the team question, over Exit game"},
        {defeatQuestion, false, saveEntry, "the defeat question, then the menu, over Save game"},
        {defeatQuestion, false, exitEntry, "the defeat question, then the menu, over Exit game"},
        {defeatQuestion, true, pauseEntry, "the menu, then the defeat question, over Pause"},
        {defeatQuestion, true, joinTeamEntry, "the menu, then the defeat question, over Join another team"},
        {errorBox, false, pauseEntry, "the error box, then the menu, over Pause"},
        {errorBox, false, exitEntry, "the error box, then the menu, over Exit game"},
        {errorBox, true, saveEntry, "the menu, then the error box, over Save game"},
        {errorBox, true, joinTeamEntry, "the menu, then the error box, over Join another team"},
    };
    const std::string lostHost = "The connection to the host was lost.";
    const auto pressEscape = [&] {
        pushKey(SDL_KEYDOWN, boundKey("ExitKey"));
        pushKey(SDL_KEYUP, boundKey("ExitKey"));
    };
    const auto boxOf = [&](Box box) -> GraphicMessageBox & {
        if (box == teamQuestion) return game->getSwitchTeamConfirmMessageBox();
        return const_cast<GraphicMessageBox &>(box == defeatQuestion ? game->getMainMessageBox()
                                                                     : game->getErrorMessageBox());
    };
    const auto entryIndex = [&](Entry entry) {
        switch (entry) {
        case pauseEntry: return game->getPauseMenuIndex();
        case saveEntry: return game->getSaveMenuIndex();
        case joinTeamEntry: return game->getJoinTeamMenuIndex();
        default: return game->getExitGameMenuIndex();
        }
    };
    // The box as the match brings it up.
    const auto bringUp = [&](Box box) {
        if (box == teamQuestion) {
            game->getCommander()->trySwitchTeam(game->getWorld()->getFaction(1),
                                                game->getWorld()->getFaction(0)->getTeam());
            for (int update = 0; update < 40 && !boxOf(box).getEnabled(); ++update) game->update();
        } else if (box == defeatQuestion) {
            game->showLoseMessage();
        } else {
            game->showErrorMessage(lostHost, true);
        }
        frame();
    };
    const auto whiteOf = [&](const Rect &at) {
        frame();
        return whiteMask(FrameRect(at));
    };
    const auto differing = differingPixels;
    const auto overlap = [](const Rect &a, const Rect &b) {
        return Rect{std::max(a.left, b.left), std::max(a.bottom, b.bottom), std::min(a.right, b.right),
                    std::min(a.top, b.top)};
    };
    const auto isEmpty = [](const Rect &r) { return r.right - r.left < 6 || r.top - r.bottom < 6; };

    bool fresh = true;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        if (!fresh) {
            TearDown();
            SetUp();
        }
        fresh = false;
        scripts->onMessageBoxOk(true);
        game->getGameSettings()->setNetworkPlayerName(1, "Bravo");
        game->setFlagTypes1(game->getGameSettings()->getFlagTypes1() | flagAllowTeamSwitching);
        game->buildInGameMenu(false);
        if (row.menuFirst) pressEscape();
        bringUp(row.box);
        if (!row.menuFirst) pressEscape();
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        GraphicMessageBox &question = boxOf(row.box);
        ASSERT_TRUE(game->isInGameMenuShown()) << "Escape opens the menu";
        ASSERT_TRUE(question.getEnabled()) << "the box is up";
        const int index = entryIndex(row.entry);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(game->getInGameMenu().getButtons().size()));

        // Where the entry lies over the box, on a button of the box if one
        // is there.
        Rect at = overlap(rectOf(game->getInGameMenu().getButtons()[static_cast<size_t>(index)]), rectOf(question));
        ASSERT_FALSE(isEmpty(at)) << "the entry lies over the box";
        int button = -1;
        for (int i = 0; i < question.getButtonCount() && button < 0; ++i) {
            const Rect onButton = overlap(at, rectOf(*question.getButton(i)));
            if (!isEmpty(onButton)) {
                at = onButton;
                button = i;
            }
        }

        // Which of the two the frame shows on top there.
        const std::vector<bool> both = whiteOf(at);
        game->showInGameMenu(false);
        const std::vector<bool> boxAlone = whiteOf(at);
        game->showInGameMenu(true);
        question.setEnabled(false);
        if (row.box == errorBox) game->closeErrorBox();
        const std::vector<bool> menuAlone = whiteOf(at);
        if (row.box == errorBox) game->showErrorMessage(lostHost, true);
        question.setEnabled(true);
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        const int between = differing(boxAlone, menuAlone);
        ASSERT_GT(between, 20) << "the box and the entry read differently there";
        const bool menuOnTop = differing(both, menuAlone) < between / 10;
        const bool boxOnTop = differing(both, boxAlone) < between / 10;
        ASSERT_NE(menuOnTop, boxOnTop) << "one of them is drawn on top: " << differing(both, menuAlone) << " and "
                                       << differing(both, boxAlone) << " pixels of " << between;

        const bool pausedBefore = game->getPaused();
        const bool leaveQuestionBefore = game->getMainMessageBox().getEnabled();
        click((at.left + at.right) / 2, (at.bottom + at.top) / 2);
        const bool boxAnswered = !question.getEnabled() || game->isQuitRequested() ||
                                 (row.box == errorBox && game->getErrorMessage().empty());
        const bool menuLeft = !game->isInGameMenuShown();
        // A pause goes through the order channel.
        for (int update = 0; update < 10; ++update) game->update();
        const bool entryCarriedOut = menuLeft || game->getPaused() != pausedBefore ||
                                     game->getSwitchTeamsMenu().getVisible() ||
                                     game->getMainMessageBox().getEnabled() != leaveQuestionBefore;
        if (menuOnTop) {
            EXPECT_TRUE(entryCarriedOut) << "the menu drawn on top takes the click";
            EXPECT_FALSE(boxAnswered) << "the box under the entry stays up, unanswered";
            if (row.box == teamQuestion) {
                EXPECT_NE(game->getWorld()->getFaction(0)->getTeam(), game->getWorld()->getFaction(1)->getTeam())
                    << "the team question was not answered";
            }
        } else {
            EXPECT_FALSE(entryCarriedOut) << "the entry under the box is not carried out";
            EXPECT_EQ(button >= 0, boxAnswered) << "the box drawn on top takes the click";
        }
    }
}

namespace {

// How a unit's fire and smoke look in a frame: the pixels they change, and
// how many neighbours along a row differ in that change by a hard step. The
// effects' sprite fades to its edges; drawn without it, each particle is a
// square of one colour, with a hard step all round.
struct FireLook {
    int pixels = 0;
    int hardSteps = 0;
    double stepsPerPixel() const { return pixels > 0 ? static_cast<double>(hardSteps) / pixels : 1.0; }
};

FireLook fireLook(const FrameRect &burning, const FrameRect &hidden) {
    FireLook look;
    const int width = burning.width();
    const int count = static_cast<int>(burning.rgb.size() / 3);
    std::vector<int> change(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * 3;
        change[static_cast<size_t>(i)] = std::abs(burning.rgb[at] - hidden.rgb[at]) +
                                         std::abs(burning.rgb[at + 1] - hidden.rgb[at + 1]) +
                                         std::abs(burning.rgb[at + 2] - hidden.rgb[at + 2]);
        look.pixels += change[static_cast<size_t>(i)] > 30;
    }
    for (int i = 0; i + 1 < count; ++i) {
        if ((i + 1) % width != 0) {
            look.hardSteps += std::abs(change[static_cast<size_t>(i)] - change[static_cast<size_t>(i) + 1]) > 120;
        }
    }
    return look;
}

}  // namespace

// A burning site of a loaded match is drawn as in the match that was saved:
// its fire and smoke carry the effects' sprite, not flat squares, from the
// first frame of the paused loaded match on.
TEST_F(MatchScreen, ALoadedBurningSiteLooksAsTheSavedMatchDrewIt) {
    scripts->onMessageBoxOk(true);
    Unit *citadel = nullptr;
    const Faction *own = game->getWorld()->getFaction(0);
    for (int i = 0; i < own->getUnitCount() && citadel == nullptr; ++i) {
        if (own->getUnit(i)->getType()->getName(false) == "citadel") citadel = own->getUnit(i);
    }
    ASSERT_NE(nullptr, citadel);
    citadel->decHp(citadel->getHp() * 7 / 10);
    ASSERT_NE(nullptr, citadel->getFire()) << "below half its hp, the citadel burns";
    const int citadelId = citadel->getId();
    const Vec2i cell = citadel->getPos();
    game->getGameCamera()->setPosXZ(Shared::Graphics::Vec2f(static_cast<float>(cell.x),
                                                            static_cast<float>(cell.y) + 10.0f));
    // The fire as it looks after that many updates, against the frame
    // without it.
    const auto lookOfTheFire = [this](int unitId, int updates) {
        for (int update = 0; update < updates; ++update) game->update();
        for (int step = 0; step < 100; ++step) game->getGameCamera()->update();
        const Unit *unit = game->getWorld()->findUnitById(unitId);
        EXPECT_NE(nullptr, unit);
        if (unit == nullptr || unit->getFire() == nullptr) return FireLook();
        frame();
        const Shared::Graphics::Vec3f at = Renderer::getInstance().projectToScreen(unit->getFire()->getPos());
        const Rect around{std::max(0, static_cast<int>(at.x) - 90), std::max(0, static_cast<int>(at.y) - 40),
                          std::min(screenW, static_cast<int>(at.x) + 90), std::min(screenH, static_cast<int>(at.y) + 140)};
        frame();
        const FrameRect burning(around);
        std::vector<Shared::Graphics::ParticleSystem *> effects = unit->getFireParticleSystems();
        effects.insert(effects.end(), unit->getSmokeParticleSystems().begin(), unit->getSmokeParticleSystems().end());
        // Drawing sets the effects of a unit in view visible: they are held
        // back as inactive instead.
        for (Shared::Graphics::ParticleSystem *effect : effects) effect->setActive(false);
        frame();
        const FrameRect hidden(around);
        for (Shared::Graphics::ParticleSystem *effect : effects) effect->setActive(true);
        return fireLook(burning, hidden);
    };
    const FireLook saved = lookOfTheFire(citadelId, 160);
    ASSERT_GT(saved.pixels, 200) << "the fire is in view";
    const std::string path = game->saveGame("burning.xml", "saved/");
    ASSERT_FALSE(path.empty());

    Game::loadGame(path, start.program, false);
    game = dynamic_cast<Game *>(start.program->getState());
    ASSERT_NE(nullptr, game);
    scripts = game->getWorld()->getScriptManager();
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    // Loaded paused, the match shows its fire before it is resumed.
    ASSERT_TRUE(game->getPaused());
    const FireLook paused = lookOfTheFire(citadelId, 0);
    EXPECT_GT(paused.pixels, saved.pixels / 3) << "the paused loaded match draws the fire";
    game->setPaused(false, true);
    frame();
    const Unit *loaded = game->getWorld()->findUnitById(citadelId);
    ASSERT_NE(nullptr, loaded);
    ASSERT_NE(nullptr, loaded->getFire()) << "the loaded citadel burns on";
    EXPECT_EQ(static_cast<const Shared::Graphics::Texture *>(CoreData::getInstance().getFireTexture()),
              loaded->getFire()->getTexture());
    const FireLook resumed = lookOfTheFire(citadelId, 160);
    EXPECT_GT(resumed.pixels, saved.pixels / 3) << "the loaded fire is drawn";
    EXPECT_LT(resumed.stepsPerPixel(), saved.stepsPerPixel() * 2 + 0.001)
        << "soft sprites, not flat squares: " << resumed.hardSteps << " hard steps in " << resumed.pixels
        << " pixels; the saved match: " << saved.hardSteps << " in " << saved.pixels;
}

TEST_F(MatchScreen, ThePlayersChatLineIsHeadedByTheirNameInFactionZerosColour) {
    scripts->onMessageBoxOk(true);
    const Console &console = *game->getConsole();
    const Rect line{console.getXPos(), console.getYPos(), console.getXPos() + 400,
                    console.getYPos() + console.getLineHeight()};
    frame();
    // faction0.tga is (220, 30, 30) throughout (ImageMagick reads it so).
    const auto red = [](int r, int g, int b) { return r > 170 && g < 80 && b < 80; };
    const int redBefore = FrameRect(line).count(red);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    ASSERT_TRUE(game->getChatManager()->getEditEnabled()) << "Return opens the chat line";
    pushText("HELLO");
    ASSERT_EQ("HELLO", game->getChatManager()->getText());
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    ASSERT_FALSE(console.getLines().empty());
    EXPECT_EQ("HELLO", console.getLines().front().text);
    frame();
    EXPECT_GT(FrameRect(line).count(red), redBefore + 60) << "\"WWWWWW: \" in red";
}

// The two armies of First Watch side by side, the camera near: each unit
// wears its team's colour (faction0.tga's red, faction1.tga's blue) over a
// real share of its picture, and not the other team's.
TEST_F(MatchScreen, TheArmiesOfFirstWatchWearTheirTeamColours) {
    scripts->onMessageBoxOk(true);
    Unit *own = unitStandingAt(330, 250, 0);
    Unit *enemy = unitStandingAt(420, 250, 1);
    ASSERT_NE(nullptr, own);
    ASSERT_NE(nullptr, enemy);
    const int ownId = own->getId(), enemyId = enemy->getId();
    // Some steps, so that the player's unit sees the other one.
    for (int update = 0; update < 10; ++update) game->update();
    own = game->getWorld()->findUnitById(ownId);
    enemy = game->getWorld()->findUnitById(enemyId);
    ASSERT_TRUE(own != nullptr && enemy != nullptr);
    const Vec2i between = own->getPos() + enemy->getPos();
    game->getGameCamera()->setPosXZ(Shared::Graphics::Vec2f(between.x / 2.0f, between.y / 2.0f + 6.0f));
    game->getGameCamera()->zoom(5.0f);
    for (int step = 0; step < 100; ++step) game->getGameCamera()->update();
    frame();
    frame();
    const auto around = [this](const Unit *unit) {
        const Vec2i at = screenOf(unit);
        return FrameRect(Rect{std::max(0, at.x - 30), std::max(0, at.y - 30), std::min(screenW, at.x + 30),
                              std::min(screenH, at.y + 40)});
    };
    // The night darkens both colours; the ground is a dark brown.
    const auto red = [](int r, int g, int b) { return r > 60 && r > 2 * g && r > 2 * b; };
    const auto blue = [](int r, int g, int b) { return b > 60 && b > 2 * r && b > 2 * g; };
    const FrameRect ownPixels = around(own), enemyPixels = around(enemy);
    const std::string ownName = own->getType()->getName(false), enemyName = enemy->getType()->getName(false);
    EXPECT_GT(ownPixels.count(red), 60) << ownName << " in red";
    EXPECT_GT(enemyPixels.count(blue), 60) << enemyName << " in blue";
    EXPECT_LT(ownPixels.count(blue) * 4, ownPixels.count(red)) << ownName;
    EXPECT_LT(enemyPixels.count(red) * 4, enemyPixels.count(blue)) << enemyName;
}

TEST_F(MatchScreen, ThePanelsTextsStayInsideTheWindow) {
    scripts->onMessageBoxOk(true);
    // The first unit that describes itself in more than the panel's width.
    Faction *own = game->getWorld()->getFaction(0);
    const Metrics &metrics = Metrics::getInstance();
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? CoreData::getInstance().getDisplayFont3D()
                                                                : CoreData::getInstance().getDisplayFont();
    ASSERT_NE(nullptr, font);
    bool tooWide = false;
    for (int i = 0; i < own->getUnitCount() && !tooWide; ++i) {
        game->getSelection()->clear();
        game->getSelection()->select(own->getUnit(i), false);
        game->getGui()->onSelectionChanged();
        frame();
        const std::string &text = game->getGui()->getDisplay()->getText();
        for (size_t begin = 0; begin < text.size();) {
            const size_t end = std::min(text.find('\n', begin), text.size());
            tooWide |= font->getMetrics()->getTextWidth(text.substr(begin, end - begin)) >
                       metrics.getVirtualW() - metrics.getDisplayX();
            begin = end + 1;
        }
    }
    ASSERT_TRUE(tooWide) << "a description longer than the panel is wide";
    // The last column of the window holds no text.
    const FrameRect edge(Rect{screenW - 3, metrics.getDisplayY(), screenW, metrics.getDisplayY() + 460});
    EXPECT_EQ(0, edge.count(isWhite));
}
