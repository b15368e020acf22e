// Leaving the top menu while the update downloads (run under Xvfb): the
// download ends at once, its connection closed and nothing installed, and
// the program's box on the next screen tells the player so. Its own program:
// the check runs once per process.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <string>

#include "top_menu_update.h"

namespace {

TEST(UpdateCancelWindow, LeavingTheTopMenuEndsTheDownloadAndTheProgramsBoxSaysSo) {
    ZorvanTest::TopMenuUpdate run;
    const std::string unavailable = run.unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    // The server sends half the archive and then holds the connection open:
    // the download still runs whenever the test leaves the menu.
    ASSERT_TRUE(run.openAtTheOffer("hold/")) << run.failure;
    ZorvanTest::ServedUpdate &update = *run.update;
    run.click(*run.top->getFtpMessageBox().getButton(0));
    std::string rest;
    ASSERT_TRUE(update.server->waitForLine("GET /hold/talvor-9.9.0.7z", rest, 30000)) << update.transcript();

    run.click(run.top->getButtonNewGame());
    const Zorvan::Game::Program &program = *run.start.program;
    ASSERT_TRUE(run.stepUntil([&] { return program.isMessageBoxShowing(); }))
        << "the top menu is left: " << (run.menu->getCurrentScreen() != run.top);
    EXPECT_EQ("The update download was cancelled: the top menu was left.", program.getMessageBox().getText());
    EXPECT_EQ("Update", program.getMessageBox().getHeader()) << "the box has a title";
    EXPECT_TRUE(update.server->waitForLine("ended /hold/talvor-9.9.0.7z", rest, 10000))
        << "the download's connection is closed\n" << update.transcript();
    EXPECT_EQ("the old program", ZorvanTest::readFileBytes(update.program));
    EXPECT_FALSE(std::filesystem::exists(update.program + "__REMOVE"));

    run.start.close();
}

}  // namespace
