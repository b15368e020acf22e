// The top menu's update box in the program's window (run under Xvfb): the
// first top menu of the run asks an update server of the test's own, shows
// the question in its box over the buttons, and Yes installs the signed
// archive into a scratch program folder. Its own program: the check runs once
// per process.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "top_menu_update.h"

namespace {

std::string readFile(const std::string &path) { return ZorvanTest::readFileBytes(path); }

TEST(UpdateBoxWindow, TheFirstTopMenuAsksAndYesInstallsTheSignedUpdate) {
    ZorvanTest::TopMenuUpdate run;
    const std::string unavailable = run.unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(run.openAtTheOffer("")) << run.failure;
    Zorvan::Game::MenuStateRoot *top = run.top;
    EXPECT_TRUE(Zorvan::Game::MenuStateRoot::hasStartedUpdateCheck());
    EXPECT_EQ("A new update was detected: v9.9.0\nUpdate Date: 2027-01-01\nDownload update now?",
              top->getFtpMessageBox().getText());
    ASSERT_EQ(2, top->getFtpMessageBox().getButtonCount());
    run.menu->render();
    // The box lies over the buttons, its text in white.
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(350, 300, 650, 450);
    int white = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) white += rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] > 200;
    EXPECT_GT(white, 50) << "the question is drawn";

    run.click(*top->getFtpMessageBox().getButton(0));
    EXPECT_FALSE(top->getFtpMessageBox().getEnabled());
    const std::string &program = run.update->program;
    ASSERT_TRUE(run.stepUntil([&] { return readFile(program) == "the new program"; }))
        << readFile(program) << "; " << top->getErrorMessageBox().getText();
    EXPECT_EQ("the old program", readFile(program + "__REMOVE"));

    run.start.close();
}

}  // namespace
