// The shipped scenario First Watch in the game's window at the shipped size
// of 1024 x 768 (under Xvfb), played to its end by clicks through the
// program's own event pump, as a newcomer plays it: the objective box
// closed on its button, the citadel clicked, four pikemen trained from its
// panel, then, once the fifth pikeman stands, a band drawn around the
// pikemen and a right click on the minimap where the marker stands. However
// long the player takes to post them, the watch holds to "The watch is
// held"; a player who only watches loses the citadel.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_message_box.h"
#include "first_watch_in_window.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "gui/display.h"
#include "gui/gui.h"
#include "gui/selection.h"
#include "program_window_start.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

const int framesPerMinute = 60 * 40;

// How the player posts the pikemen: the seconds after the fifth one stands
// (-1: the player trains and posts nothing, only watches) and whether the band takes in the
// whole army around the citadel.
struct Posting {
    const char *name;
    int secondsAfterFifth;
    bool wholeArmy;
};

void PrintTo(const Posting &posting, std::ostream *out) { *out << posting.name; }

struct Pixel {
    int x, row;  // row counted from the window's bottom
};

class FirstWatchPlayed : public testing::TestWithParam<Posting> {
protected:
    static constexpr int screenW = 1024;
    static constexpr int screenH = 768;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        // The pointer of the shared display may rest on the window's edge,
        // which would scroll the camera away.
        config.setBool("MouseMoveScrollsWorld", false, true);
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
    // The match's steps as the main loop runs them, a frame drawn each
    // second of the match (every frame would take the software driver
    // minutes a match).
    void play(int steps) {
        for (int i = 0; i < steps && !scripts->getGameOver(); ++i) {
            game->update();
            if (game->getWorld()->getFrameCount() % 40 == 0) frame();
        }
    }

    // Widgets and the minimap are placed in virtual units of a 1000 x 750
    // screen; the window's pixels are more.
    static Pixel pixelOfVirtual(int x, int y) {
        const Metrics &metrics = Metrics::getInstance();
        return Pixel{x * screenW / metrics.getVirtualW(), y * screenH / metrics.getVirtualH()};
    }
    static Pixel centreOf(const GraphicComponent &widget) {
        return pixelOfVirtual(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2);
    }
    // Where the unit stands on the drawn frame.
    static Pixel pixelOf(const Unit *unit) {
        const Shared::Graphics::Vec3f at = Renderer::getInstance().projectToScreen(unit->getCurrMidHeightVector());
        return Pixel{static_cast<int>(at.x), static_cast<int>(at.y)};
    }

    static void pushButton(Uint32 type, Uint8 button, const Pixel &at) {
        ZorvanTest::pushButtonEvent(type, button, at.x, at.row, screenH);
    }
    static void pushMove(const Pixel &to, Uint32 held) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.state = held;
        event.motion.x = to.x;
        event.motion.y = screenH - 1 - to.row;
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    // A click as a player gives it: the pointer goes there, a frame is
    // drawn, then the button goes down and up.
    void click(Uint8 button, const Pixel &at) {
        pushMove(at, 0);
        frame();
        pushButton(SDL_MOUSEBUTTONDOWN, button, at);
        pushButton(SDL_MOUSEBUTTONUP, button, at);
        frame();
    }
    // A band drawn with the left button held from one corner to the other.
    void band(const Pixel &from, const Pixel &to) {
        pushMove(from, 0);
        frame();
        pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, from);
        for (int step = 1; step <= 4; ++step) {
            pushMove(Pixel{from.x + (to.x - from.x) * step / 4, from.row + (to.row - from.row) * step / 4},
                     SDL_BUTTON_LMASK);
            frame();
        }
        pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, to);
        frame();
    }

    Faction *own() const { return game->getWorld()->getFaction(0); }
    const Unit *firstOf(const char *typeName) const {
        for (int i = 0; i < own()->getUnitCount(); ++i) {
            if (own()->getUnit(i)->getType()->getName(false) == typeName) return own()->getUnit(i);
        }
        return nullptr;
    }
    int countOf(const char *typeName) const {
        int count = 0;
        for (int i = 0; i < own()->getUnitCount(); ++i) count += own()->getUnit(i)->getType()->getName(false) == typeName;
        return count;
    }
    int selectedOf(const char *typeName) const {
        int count = 0;
        const Selection &selection = *game->getSelection();
        for (int i = 0; i < selection.getCount(); ++i) {
            count += selection.getUnit(i)->getType()->getName(false) == typeName;
        }
        return count;
    }

    // The panel cell of the selection's command of that name.
    Pixel panelCellOf(const char *commandName) const {
        const Display &display = *game->getGui()->getDisplay();
        const Metrics &metrics = Metrics::getInstance();
        for (int i = 0; i < Display::downCellCount; ++i) {
            const CommandType *command = display.getCommandType(i);
            if (command == nullptr || command->getName(false) != commandName) continue;
            return pixelOfVirtual(metrics.getDisplayX() + Display::computeDownX(i) + Display::imageSize / 2,
                                  metrics.getDisplayY() + Display::computeDownY(i) + Display::imageSize / 2);
        }
        return Pixel{-1, -1};
    }
    // The minimap's pixel over a cell of the map.
    Pixel minimapPixelOf(const Vec2i &cell) const {
        const Metrics &metrics = Metrics::getInstance();
        const Map &map = *game->getWorld()->getMap();
        return pixelOfVirtual(metrics.getMinimapX() + (2 * cell.x + 1) * metrics.getMinimapW() / (2 * map.getW()),
                              metrics.getMinimapY() + metrics.getMinimapH() -
                                  (2 * cell.y + 1) * metrics.getMinimapH() / (2 * map.getH()));
    }
    // The cell of the marker the opening message points to.
    Vec2i markedPost() const {
        if (game->getMarkedCells().size() != 1) return Vec2i(-1, -1);
        return Map::toUnitCoords(game->getMarkedCells().begin()->first);
    }

    // The opening message read and closed on its button.
    void readTheObjective() {
        ASSERT_TRUE(scripts->getMessageBox().getEnabled());
        const GraphicButton *ok = scripts->getMessageBox().getButton(0);
        ASSERT_NE(nullptr, ok);
        click(SDL_BUTTON_LEFT, centreOf(*ok));
        ASSERT_FALSE(scripts->getMessageBox().getEnabled()) << "the objective box closes on its button";
    }
    // The citadel clicked and four pikemen queued on its panel.
    void trainFourPikemen() {
        const Unit *citadel = firstOf("citadel");
        ASSERT_NE(nullptr, citadel);
        click(SDL_BUTTON_LEFT, pixelOf(citadel));
        ASSERT_EQ(1, selectedOf("citadel")) << "the citadel is selected by a click on it";
        const Pixel train = panelCellOf("produce_pikeman");
        ASSERT_GE(train.x, 0) << "the citadel's panel trains pikemen";
        for (int i = 0; i < 4; ++i) click(SDL_BUTTON_LEFT, train);
        // Orders go out through the commander and are carried out with the
        // match's next step.
        play(2);
        ASSERT_EQ(4, citadel->getCommandSize()) << "four pikemen queued";
    }

    bool takenInBand(const Unit &unit, bool wholeArmy) const {
        const std::string name = unit.getType()->getName(false);
        return name == "pikeman" || (wholeArmy && name != "citadel");
    }
    // Where the pikemen stand, as the player finds them: a left click on
    // the minimap brings the view there (the camera stands behind the
    // ground it looks at, as it does over the start at the beginning).
    void lookAtPikemen() {
        Vec2i sum(0, 0);
        int count = 0;
        for (int i = 0; i < own()->getUnitCount(); ++i) {
            const Unit *unit = own()->getUnit(i);
            if (unit->getType()->getName(false) != "pikeman") continue;
            sum = sum + unit->getPos();
            ++count;
        }
        ASSERT_GT(count, 0);
        const int behind = static_cast<int>(game->getGameCamera()->getCalculatedDefault() / 2.0f);
        click(SDL_BUTTON_LEFT, minimapPixelOf(Vec2i(sum.x / count, sum.y / count + behind)));
        frame();
    }
    // A band around every pikeman (and, for the whole army, every unit that
    // walks) and a right click on the minimap at the marker.
    void postPikemen(bool wholeArmy) {
        lookAtPikemen();
        if (HasFatalFailure()) return;
        const Metrics &metrics = Metrics::getInstance();
        Pixel low{INT_MAX, INT_MAX}, high{INT_MIN, INT_MIN};
        for (int i = 0; i < own()->getUnitCount(); ++i) {
            const Unit *unit = own()->getUnit(i);
            if (!takenInBand(*unit, wholeArmy)) continue;
            const Pixel at = pixelOf(unit);
            const int vx = metrics.pointerToVirtualX(at.x);
            const int vy = metrics.pointerToVirtualY(at.row);
            ASSERT_TRUE(at.x > 0 && at.x < screenW && at.row > 0 && at.row < screenH && !metrics.isInMinimap(vx, vy) &&
                        !metrics.isInDisplay(vx, vy))
                << "in the view: " << unit->getType()->getName(false) << " at " << at.x << "," << at.row;
            low = Pixel{std::min(low.x, at.x), std::min(low.row, at.row)};
            high = Pixel{std::max(high.x, at.x), std::max(high.row, at.row)};
        }
        band(Pixel{std::max(0, low.x - 20), std::max(0, low.row - 20)},
             Pixel{std::min(screenW - 1, high.x + 20), std::min(screenH - 1, high.row + 20)});
        ASSERT_EQ(countOf("pikeman"), selectedOf("pikeman")) << "the band takes in every pikeman";
        click(SDL_BUTTON_RIGHT, minimapPixelOf(markedPost()));
    }

    static ZorvanTest::ProgramWindowStart start;
    Game *game = nullptr;
    ScriptManager *scripts = nullptr;
};

ZorvanTest::ProgramWindowStart FirstWatchPlayed::start;

}  // namespace

TEST_P(FirstWatchPlayed, ToItsEndByClicks) {
    const Posting posting = GetParam();
    const bool held = posting.secondsAfterFifth >= 0;
    ASSERT_TRUE(game->getWorld()->getMap()->isInside(markedPost())) << "the post is marked";
    readTheObjective();
    if (held) trainFourPikemen();
    if (HasFatalFailure()) return;
    int fifthAt = -1;
    bool posted = false;
    while (!scripts->getGameOver() && game->getWorld()->getFrameCount() < 11 * framesPerMinute) {
        play(1);
        const int frameCount = game->getWorld()->getFrameCount();
        if (fifthAt < 0 && countOf("pikeman") >= 5) fifthAt = frameCount;
        if (!posted && posting.secondsAfterFifth >= 0 && fifthAt >= 0 &&
            frameCount >= fifthAt + posting.secondsAfterFifth * 40) {
            postPikemen(posting.wholeArmy);
            if (HasFatalFailure()) return;
            posted = true;
            // The order goes out with the click: the pikemen set off for
            // the marker.
            const Vec2i post = markedPost();
            play(40 * 20);
            const Unit *pikeman = firstOf("pikeman");
            ASSERT_NE(nullptr, pikeman);
            const Vec2i apart = pikeman->getPos() - post;
            EXPECT_LE(std::max(std::abs(apart.x), std::abs(apart.y)), 8) << "a pikeman 20 s after the order";
        }
    }
    EXPECT_EQ(held, posted);
    ASSERT_TRUE(scripts->getGameOver()) << "undecided at " << game->getWorld()->getFrameCount();
    EXPECT_EQ(held, scripts->getPlayerModifiers(0).winner)
        << "decided at " << game->getWorld()->getFrameCount() / double(framesPerMinute) << " min";
    // The last words, as the player reads them in their box.
    ASSERT_TRUE(scripts->getMessageBox().getEnabled());
    EXPECT_EQ(held ? "The watch is held: the Marshfolk fall back across the fords." : "The citadel has fallen.",
              scripts->getMessageBox().getText());
    frame();
    const GraphicMessageBox &box = scripts->getMessageBox();
    const Pixel corner = pixelOfVirtual(box.getX() + 5, box.getY() + box.getH() - 60);
    const Pixel far = pixelOfVirtual(box.getX() + box.getW() - 5, box.getY() + box.getH() - 5);
    const std::vector<unsigned char> text = ZorvanTest::readFrameRect(corner.x, corner.row, far.x, far.row);
    int white = 0;
    for (size_t i = 0; i + 2 < text.size(); i += 3) white += text[i] > 170 && text[i + 1] > 170 && text[i + 2] > 170;
    EXPECT_GT(white, 60) << "the box's words are drawn";
    EXPECT_EQ(0, scripts->getErrorCount());
}

INSTANTIATE_TEST_SUITE_P(
    AsANewcomerPostsThePikemen, FirstWatchPlayed,
    testing::Values(Posting{"AtOnce", 0, false}, Posting{"HalfAMinuteLater", 30, false},
                    Posting{"AMinuteLater", 60, false}, Posting{"AMinuteAndAHalfLater", 90, false},
                    Posting{"WithTheWholeArmyAMinuteLater", 60, true}, Posting{"NeverTheyOnlyWatch", -1, false}),
    [](const testing::TestParamInfo<Posting> &info) { return std::string(info.param.name); });
