// The top menu's update box in the program's window (run under Xvfb): the
// first top menu of the run asks an update server of the test's own, shows
// the question in its box over the buttons, and Yes installs the signed
// archive into a scratch program folder. Its own program: the check runs once
// per process.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../main/program_window_start.h"
#include "../../shared_lib/graphics/image_test_tools.h"
#include "child_process.h"
#include "update/test_publisher.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "menu/update/update_offer.h"
#include "util/properties.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string &path) { return ZorvanTest::readFileBytes(path); }

bool run(const std::vector<std::string> &argv) { return ZorvanTest::runTool(argv).status == 0; }

TEST(UpdateBoxWindow, TheFirstTopMenuAsksAndYesInstallsTheSignedUpdate) {
    if (!ZorvanTest::toolAvailable("7z") || !ZorvanTest::toolAvailable("openssl")) {
        GTEST_SKIP() << "7z or openssl is not installed (scripts/install-deps installs them)";
    }
    constexpr int screenW = 1000;
    constexpr int screenH = 750;
    ZorvanTest::ProgramWindowStart start;
    if (!start.beginSettings(screenW, screenH)) GTEST_SKIP() << "no display";
    const std::string root = start.folder->path();
    const std::string program = root + "program/talvor";
    fs::create_directories(root + "program");
    std::ofstream(program) << "the old program";
    fs::create_directories(root + "content");
    std::ofstream(root + "content/talvor") << "the new program";
    fs::create_directories(root + "serve");
    const std::string archive = root + "serve/talvor-9.9.0.7z";
    ASSERT_TRUE(run({"7z", "a", "-bd", archive, root + "content/talvor"}));
    const ZorvanTest::TestPublisher publisher(root);
    ASSERT_TRUE(publisher.ready());
    ZorvanTest::ChildProcess server(
        {"python3", ZorvanTest::testSourceDir() + "/support/update_server.py", root + "serve"});
    std::string port;
    ASSERT_TRUE(server.waitForLine("port ", port, 8000)) << server.transcript();
    std::ofstream(root + "serve/check.txt")
        << "LatestGameVersion=v9.9.0\nLatestGameVersionReleaseDate=2027-01-01\nAllowUpdateDownloads=true\n"
        << Zorvan::Game::UpdateOffer::archiveKey("Linux-X64") << "=http://127.0.0.1:" << port << "/talvor-9.9.0.7z\n"
        << Zorvan::Game::UpdateOffer::signatureKey("Linux-X64") << "=" << publisher.sign(archive) << "\n";

    Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
    config.setString("UpdateCheckURL", "http://127.0.0.1:" + port + "/check.txt", true);
    config.setString("UpdatePublicKey", publisher.publicKeyHex, true);
    config.setString("FileArchiveExtractCommand", "7z", true);
    config.setString("FileArchiveExtractCommandParameters", "x -y -o{outputpath} {archivename}", true);
    const std::string testProgram = Shared::Util::Properties::getApplicationPath();
    Shared::Util::Properties::setApplicationPath(program);
    start.open();
    start.program->setState(new Zorvan::Game::MainMenu(start.program));
    auto *menu = dynamic_cast<Zorvan::Game::MainMenu *>(start.program->getState());
    ASSERT_NE(nullptr, menu);
    auto *top = dynamic_cast<Zorvan::Game::MenuStateRoot *>(menu->getCurrentScreen());
    ASSERT_NE(nullptr, top);

    const auto waitFor = [&](const std::function<bool()> &done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < until) {
            Zorvan::Game::GraphicComponent::update();
            menu->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return top->getFtpMessageBox().getEnabled(); }));
    EXPECT_TRUE(Zorvan::Game::MenuStateRoot::hasStartedUpdateCheck());
    EXPECT_EQ("A new update was detected: v9.9.0\nUpdate Date: 2027-01-01\nDownload update now?",
              top->getFtpMessageBox().getText());
    ASSERT_EQ(2, top->getFtpMessageBox().getButtonCount());
    for (int step = 0; step < 100; ++step) Zorvan::Game::GraphicComponent::update();
    menu->render();
    // The box lies over the buttons, its text in white.
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(350, 300, 650, 450);
    int white = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) white += rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] > 200;
    EXPECT_GT(white, 50) << "the question is drawn";

    const Zorvan::Game::GraphicButton &yes = *top->getFtpMessageBox().getButton(0);
    ZorvanTest::pushLeftClick(yes.getX() + yes.getW() / 2, yes.getY() + yes.getH() / 2, screenH);
    EXPECT_FALSE(top->getFtpMessageBox().getEnabled());
    ASSERT_TRUE(waitFor([&] { return readFile(program) == "the new program"; }))
        << readFile(program) << "; " << top->getErrorMessageBox().getText();
    EXPECT_EQ("the old program", readFile(program + "__REMOVE"));


    start.close();
    Shared::Util::Properties::setApplicationPath(testProgram);
}

}  // namespace
