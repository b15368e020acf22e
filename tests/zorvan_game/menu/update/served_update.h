#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "child_process.h"
#include "global/config.h"
#include "menu/update/update_offer.h"
#include "test_publisher.h"
#include "util/properties.h"

namespace ZorvanTest {

// An update offered to the top menu by an update server of the test's own:
// the running program "talvor" in a scratch program folder, its next version
// packed by 7z and signed by a test publisher, the server's reply naming the
// archive under the given path (a mode of the server, e.g. "hold/", before
// its name), and the settings that point the game at it. The program path
// the game sees is the scratch one until this is gone.
class ServedUpdate {
public:
    ServedUpdate(const std::string &root, const std::string &archiveMode)
        : program(root + "program/talvor"), publisher(root) {
        namespace fs = std::filesystem;
        fs::create_directories(root + "program");
        std::ofstream(program) << "the old program";
        fs::create_directories(root + "content");
        std::ofstream(root + "content/talvor") << "the new program";
        fs::create_directories(root + "serve");
        const std::string archive = root + "serve/talvor-9.9.0.7z";
        if (runTool({"7z", "a", "-bd", archive, root + "content/talvor"}).status != 0 || !publisher.ready()) return;
        server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"python3", testSourceDir() + "/support/update_server.py", root + "serve"});
        std::string port;
        if (!server->waitForLine("port ", port, 8000)) return;
        checkUrl = "http://127.0.0.1:" + port + "/check.txt";
        std::ofstream(root + "serve/check.txt")
            << "LatestGameVersion=v9.9.0\nLatestGameVersionReleaseDate=2027-01-01\nAllowUpdateDownloads=true\n"
            << Zorvan::Game::UpdateOffer::archiveKey("Linux-X64") << "=http://127.0.0.1:" << port << "/"
            << archiveMode << "talvor-9.9.0.7z\n"
            << Zorvan::Game::UpdateOffer::signatureKey("Linux-X64") << "=" << publisher.sign(archive) << "\n";
    }
    ~ServedUpdate() {
        if (!testProgram.empty()) Shared::Util::Properties::setApplicationPath(testProgram);
    }

    bool ready() const { return !checkUrl.empty(); }
    std::string transcript() const { return server != nullptr ? server->transcript() : "the server did not start"; }

    // Points the settings at the server and the publisher, and the game at
    // the scratch program.
    void offer(Zorvan::Game::Config &config) {
        config.setString("UpdateCheckURL", checkUrl, true);
        config.setString("UpdatePublicKey", publisher.publicKeyHex, true);
        config.setString("FileArchiveExtractCommand", "7z", true);
        config.setString("FileArchiveExtractCommandParameters", "x -y -o{outputpath} {archivename}", true);
        testProgram = Shared::Util::Properties::getApplicationPath();
        Shared::Util::Properties::setApplicationPath(program);
    }

    const std::string program;
    std::unique_ptr<ChildProcess> server;

private:
    TestPublisher publisher;
    std::string checkUrl;
    std::string testProgram;
};

}  // namespace ZorvanTest
