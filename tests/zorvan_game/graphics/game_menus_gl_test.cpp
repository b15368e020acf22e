// The match's in-game menu and message boxes on a live context (run under
// Xvfb): drawn over the interface where their rectangles say, and worked
// with left clicks given as SDL events: the pause goes through the order
// channel and stops the world, the leave question ends the match, the error
// box closes, the team list asks to join the chosen team, and the host's
// disconnect list warns everybody in an installed language before it asks.

#include <SDL.h>

#include <string>
#include <vector>

#include "../game/recording_network_interface.h"
#include "facilities/graphic_message_box.h"
#include "facilities/popup_menu.h"
#include "game/game.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "network/network_command.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "world_drawing_gl_fixture.h"

namespace ZorvanTest { namespace WorldView {

namespace {

class GameMenusGl : public WorldDrawingGl {
protected:
    void SetUp() override {
        WorldDrawingGl::SetUp();
        if (IsSkipped()) return;
        startMatch("Disabled");
        // The menus measure their entries with the menu font.
        CoreData::getInstance().loadFonts();
        game = match.game.get();
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
    }
    void TearDown() override {
        // The fonts go with this test's renderer.
        CoreData::getInstance().forgetFonts();
        WorldDrawingGl::TearDown();
    }

    // A left click at a virtual point, as the window's event pump takes it
    // from SDL (window pixels, origin top left), handed to the match's widget
    // layers as its click handler hands it.
    bool click(int vx, int vy) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = SDL_PRESSED;
        event.button.clicks = 1;
        event.button.x = vx * screenW / 1000;
        event.button.y = screenH - vy * screenH / 750;
        EXPECT_EQ(1, SDL_PushEvent(&event));
        SDL_Event received{};
        SDL_PumpEvents();
        while (SDL_PeepEvents(&received, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (received.type != SDL_MOUSEBUTTONDOWN) continue;
            const int x = received.button.x * 1000 / screenW;
            const int y = (screenH - received.button.y) * 750 / screenH;
            return game->clickInGameLayers(x, y);
        }
        ADD_FAILURE() << "the click did not arrive";
        return false;
    }
    void clickMenuItem(const PopupMenu &menu, int index) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(menu.getButtons().size()));
        const GraphicButton &button = menu.getButtons()[static_cast<size_t>(index)];
        EXPECT_TRUE(click(button.getX() + button.getW() / 2, button.getY() + button.getH() / 2));
    }
    void clickBoxButton(const GraphicMessageBox &box, int index) {
        const GraphicButton *button = box.getButton(index);
        ASSERT_NE(nullptr, button);
        EXPECT_TRUE(click(button->getX() + button->getW() / 2, button->getY() + button->getH() / 2));
    }
    // The order channel's key frames, as a match without peers runs them.
    void stepFrames(int frames) {
        for (int i = 0; i < frames; ++i) game->stepWorld();
    }
    // Pixels of the rectangle (virtual units) that the widget drawing changed.
    int changedPixels(const std::vector<uint8_t> &before, const std::vector<uint8_t> &after, int left, int bottom,
                      int width, int height) const {
        int changed = 0;
        for (int y = bottom + 4; y < bottom + height - 4; y += 3) {
            for (int x = left + 4; x < left + width - 4; x += 3) {
                const int px = x * screenW / 1000;
                const int py = y * screenH / 750;
                const Rgb a = pixel(before, px, py);
                const Rgb b = pixel(after, px, py);
                changed += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 24.0f ? 1 : 0;
            }
        }
        return changed;
    }
    // Pixels of the rectangle (virtual units) in the white of the boxes' texts.
    int whitePixels(const std::vector<uint8_t> &frame, int left, int bottom, int width, int height) const {
        int white = 0;
        for (int y = bottom; y < bottom + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                const Rgb p = pixel(frame, x * screenW / 1000, y * screenH / 750);
                white += p.r > 200 && p.g > 200 && p.b > 200 ? 1 : 0;
            }
        }
        return white;
    }
    std::vector<uint8_t> drawInterface() {
        game->render3d();
        game->render2d();
        return readFrame();
    }

    InstalledRecordingInterface network;
    Zorvan::Game::Game *game = nullptr;
};

}  // namespace

TEST_F(GameMenusGl, TheLocalMatchsMenuIsDrawnPausesResumesAndLeaves) {
    game->buildInGameMenu(false);
    EXPECT_EQ(0, game->getExitGameMenuIndex());
    EXPECT_EQ(-1, game->getJoinTeamMenuIndex()) << "the settings do not allow team switching";
    EXPECT_EQ(1, game->getPauseMenuIndex());
    EXPECT_EQ(2, game->getSaveMenuIndex());
    EXPECT_EQ(-1, game->getDisconnectPlayerMenuIndex()) << "no network slot";
    EXPECT_EQ(3, game->getKeyboardSetupMenuIndex());
    ASSERT_EQ(5u, game->getInGameMenu().getButtons().size());
    EXPECT_FALSE(game->isInGameMenuShown());

    const std::vector<uint8_t> without = drawInterface();
    game->showInGameMenu(true);
    const std::vector<uint8_t> with = drawInterface();
    const PopupMenu &menu = game->getInGameMenu();
    const int area = (menu.getW() / 3) * (menu.getH() / 3);
    EXPECT_GT(changedPixels(without, with, menu.getX(), menu.getY(), menu.getW(), menu.getH()), area / 2)
        << "the menu covers the match at its place";
    EXPECT_LT(changedPixels(without, with, 20, 300, 150, 100), 10) << "and nothing beside it";

    const int frameBefore = match.world->getFrameCount();
    clickMenuItem(menu, game->getPauseMenuIndex());
    EXPECT_FALSE(game->isInGameMenuShown()) << "a click on an entry closes the menu";
    EXPECT_FALSE(game->getPaused()) << "the pause waits for its key frame";
    stepFrames(12);
    ASSERT_TRUE(game->getPaused());
    EXPECT_EQ(0, game->getWorldStepsPerUpdate());
    const int pausedFrame = match.world->getFrameCount();
    EXPECT_GT(pausedFrame, frameBefore);

    game->showInGameMenu(true);
    clickMenuItem(menu, game->getPauseMenuIndex());
    stepFrames(12);
    EXPECT_FALSE(game->getPaused());
    EXPECT_GT(game->getWorldStepsPerUpdate(), 0);

    // The leave question: "No" closes it, "Yes" asks the program to leave.
    game->showInGameMenu(true);
    clickMenuItem(menu, game->getExitGameMenuIndex());
    const GraphicMessageBox &question = game->getMainMessageBox();
    ASSERT_TRUE(question.getEnabled());
    EXPECT_EQ(Lang::getInstance().getString("ExitGameMenu"), question.getHeader()) << "the question is titled";
    const std::vector<uint8_t> asked = drawInterface();
    EXPECT_GT(changedPixels(without, asked, question.getX(), question.getY(), question.getW(), question.getH()),
              (question.getW() / 3) * (question.getH() / 3) / 2)
        << "the question is drawn over the match";
    // Its title bar, the top 25 units of the box, shows that title.
    EXPECT_GT(whitePixels(asked, question.getX() + 10, question.getY() + question.getH() - 22, question.getW() - 20, 19),
              20)
        << "the title is drawn";
    clickBoxButton(question, 1);
    EXPECT_FALSE(question.getEnabled());
    EXPECT_FALSE(game->isQuitRequested());

    game->showInGameMenu(true);
    clickMenuItem(menu, game->getExitGameMenuIndex());
    clickBoxButton(question, 0);
    EXPECT_TRUE(game->isQuitRequested());
}

TEST_F(GameMenusGl, TheErrorBoxIsShownAndClosedByItsButton) {
    game->showErrorMessage("The map cell could not be read", true);
    drawInterface();
    const GraphicMessageBox &box = game->getErrorMessageBox();
    ASSERT_TRUE(box.getEnabled());
    EXPECT_FALSE(click(5, 5)) << "a click beside the box leaves it";
    EXPECT_FALSE(game->getErrorMessage().empty());
    clickBoxButton(box, 0);
    EXPECT_TRUE(game->getErrorMessage().empty());
    EXPECT_FALSE(box.getEnabled());
}

// The host of a network match: the second faction is a network player whose
// slot language is "../../x", as a peer can send it.
TEST_F(GameMenusGl, TheHostsDisconnectListWarnsInAnInstalledLanguageBeforeItAsks) {
    GameSettings *settings = game->getGameSettings();
    settings->setFactionCount(2);
    settings->setFactionControl(1, ctNetwork);
    settings->setNetworkPlayerName(1, "Ann");
    settings->setNetworkPlayerLanguages(0, "english");
    settings->setNetworkPlayerLanguages(1, "../../x");
    match.world->getFaction(1)->setControlType(ctNetwork);
    game->buildInGameMenu(false);
    EXPECT_EQ(-1, game->getSaveMenuIndex()) << "a network custom match is not saved";
    ASSERT_EQ(2, game->getDisconnectPlayerMenuIndex());

    game->showInGameMenu(true);
    clickMenuItem(game->getInGameMenu(), game->getDisconnectPlayerMenuIndex());
    const PopupMenu &list = game->getDisconnectPlayerMenu();
    ASSERT_TRUE(list.getVisible() && list.getEnabled());
    ASSERT_EQ(2u, list.getButtons().size()) << "the network player and Cancel";
    EXPECT_NE(std::string::npos, list.getButtons()[0].getText().find("#2")) << list.getButtons()[0].getText();

    clickMenuItem(list, 0);
    const GraphicMessageBox &confirm = game->getDisconnectPlayerConfirmMessageBox();
    ASSERT_TRUE(confirm.getEnabled());
    ASSERT_EQ(1u, network->getSentTexts().size()) << "one warning per installed language, before the answer";
    EXPECT_EQ("english", network->getSentTexts()[0].targetLanguage);
    EXPECT_EQ(-1, network->getSentTexts()[0].teamIndex);
    EXPECT_NE(std::string::npos, network->getSentTexts()[0].text.find("#2")) << network->getSentTexts()[0].text;

    const size_t ordersBefore = network->getRequestedCommands().size();
    clickBoxButton(confirm, 1);
    EXPECT_FALSE(confirm.getEnabled());
    EXPECT_EQ(ordersBefore, network->getRequestedCommands().size()) << "\"No\" sends nothing";
    EXPECT_EQ(1u, network->getSentTexts().size());

    game->showInGameMenu(true);
    clickMenuItem(game->getInGameMenu(), game->getDisconnectPlayerMenuIndex());
    clickMenuItem(list, 0);
    clickBoxButton(confirm, 0);
    ASSERT_EQ(ordersBefore + 1, network->getRequestedCommands().size());
    const NetworkCommand &kick = network->getRequestedCommands().back();
    EXPECT_EQ(nctDisconnectNetworkPlayer, kick.getNetworkCommandType());
    EXPECT_EQ(match.world->getFaction(1)->getStartLocationIndex(), kick.getCommandTypeId());
}

// With team switching allowed the player's list names the other team's
// player by his faction index counted from 0, offers a new team, and a
// click asks to join that team through the order channel.
TEST_F(GameMenusGl, TheTeamListOffersTheOtherTeamAndANewOne) {
    game->setFlagTypes1(game->getGameSettings()->getFlagTypes1() | flagAllowTeamSwitching);
    game->getGameSettings()->setFactionCount(2);
    game->getGameSettings()->setNetworkPlayerName(1, "Bo");
    const Faction *own = match.world->getFaction(match.world->getThisFactionIndex());
    ASSERT_NE(nullptr, own);
    const Faction *other = match.world->getFaction(1 - own->getIndex());
    ASSERT_NE(own->getTeam(), other->getTeam());
    game->buildInGameMenu(false);
    ASSERT_EQ(1, game->getJoinTeamMenuIndex());

    game->showInGameMenu(true);
    clickMenuItem(game->getInGameMenu(), game->getJoinTeamMenuIndex());
    const PopupMenu &list = game->getSwitchTeamsMenu();
    ASSERT_TRUE(list.getVisible() && list.getEnabled());
    ASSERT_EQ(3u, list.getButtons().size()) << "the other team's player, a new team, Cancel";
    EXPECT_NE(std::string::npos, list.getButtons()[0].getText().find("#" + std::to_string(other->getIndex())))
        << list.getButtons()[0].getText();

    const size_t ordersBefore = network->getRequestedCommands().size();
    clickMenuItem(list, 2);
    EXPECT_FALSE(list.getVisible());
    EXPECT_EQ(ordersBefore, network->getRequestedCommands().size()) << "Cancel asks nothing";

    game->showInGameMenu(true);
    clickMenuItem(game->getInGameMenu(), game->getJoinTeamMenuIndex());
    clickMenuItem(list, 0);
    ASSERT_EQ(ordersBefore + 1, network->getRequestedCommands().size());
    const NetworkCommand &request = network->getRequestedCommands().back();
    EXPECT_EQ(nctSwitchTeam, request.getNetworkCommandType());
    EXPECT_EQ(other->getTeam(), request.getCommandTypeId());
}

// The other player asks to join the local team through the order channel:
// the frame update shows the question with the asker's name and both teams,
// it takes the click before any list, and its answer goes back through the
// order channel: "Yes" moves the asker to the local team, "No" leaves it.
TEST_F(GameMenusGl, ATeamSwitchAskedByTheOtherPlayerIsQuestionedAndTheAnswerDecidesIt) {
    GameSettings *settings = game->getGameSettings();
    settings->setFactionCount(2);
    settings->setNetworkPlayerName(1 - match.world->getThisFactionIndex(), "Bravo");
    Faction *own = match.world->getFaction(match.world->getThisFactionIndex());
    ASSERT_NE(nullptr, own);
    Faction *asker = match.world->getFaction(1 - own->getIndex());
    const int askerTeam = asker->getTeam();
    ASSERT_NE(askerTeam, own->getTeam());
    GraphicMessageBox &box = game->getSwitchTeamConfirmMessageBox();
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "Yes" : "No");
        game->getCommander()->trySwitchTeam(asker, own->getTeam());
        stepFrames(12);
        ASSERT_NE(nullptr, own->getFirstOpenSwitchTeamVote()) << "the request reached the local team";
        EXPECT_FALSE(box.getEnabled()) << "not asked before the frame update";
        game->update();
        ASSERT_TRUE(box.getEnabled()) << "the frame update asks the question";
        EXPECT_EQ(asker->getIndex(), own->getCurrentSwitchTeamVoteFactionIndex());
        const std::string expected = "Allow player [Bravo] to join your team\n(changing from team# " +
                                     std::to_string(askerTeam) + " to team# " + std::to_string(own->getTeam()) + ")?";
        EXPECT_EQ(expected, box.getText());
        ASSERT_EQ(2, box.getButtonCount());
        EXPECT_EQ(Lang::getInstance().getString("Yes"), box.getButton(0)->getText());
        EXPECT_EQ(Lang::getInstance().getString("No"), box.getButton(1)->getText());
        const std::vector<uint8_t> asked = drawInterface();
        EXPECT_GT(whitePixels(asked, box.getX() + 10, box.getY() + 30, box.getW() - 20, box.getH() - 60), 20)
            << "the question is drawn";
        game->update();
        EXPECT_TRUE(box.getEnabled()) << "asked until answered";

        EXPECT_FALSE(click(5, 5)) << "a click beside the box answers nothing";
        EXPECT_TRUE(box.getEnabled());
        clickBoxButton(box, allowed ? 0 : 1);
        EXPECT_FALSE(box.getEnabled());
        stepFrames(12);
        game->update();
        EXPECT_FALSE(box.getEnabled()) << "an answered vote is not asked again";
        EXPECT_EQ(allowed ? own->getTeam() : askerTeam, asker->getTeam());
    }
}

}}  // namespace ZorvanTest::WorldView
