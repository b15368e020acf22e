#pragma once

#include <string>
#include <vector>

#include "global/game_settings.h"
#include "network/local_game_network_interface.h"
#include "network/network_manager.h"

namespace ZorvanTest {

// A match's network interface that keeps the chat lines it is asked to send
// and answers with the player and settings a test gives it.
class RecordingNetworkInterface : public Zorvan::Game::LocalGameNetworkInterface {
public:
    struct SentText {
        std::string text;
        int teamIndex;
        bool echoLocal;
        std::string targetLanguage;
    };

    void sendTextMessage(const std::string &text, int teamIndex, bool echoLocal,
                         const std::string &targetLanguage) override {
        sentTexts.push_back(SentText{text, teamIndex, echoLocal, targetLanguage});
    }
    std::string getHumanPlayerName(int) override { return playerName; }
    int getPlayerIndex() const override { return playerIndex; }
    Zorvan::Game::GameSettings *getGameSettings() override { return settings; }
    bool waitUntilReady(Shared::Util::Checksum *) override { return readyAnswer; }

    void setNetworkPlayerName(const std::string &name) { playerName = name; }
    void setPlayerIndex(int index) { playerIndex = index; }
    void setGameSettings(Zorvan::Game::GameSettings *value) { settings = value; }
    // What the start wait answers: false as when a peer times out, differs
    // or the host cancels.
    void setReadyAnswer(bool value) { readyAnswer = value; }
    const std::vector<SentText> &getSentTexts() const { return sentTexts; }

private:
    std::vector<SentText> sentTexts;
    std::string playerName;
    int playerIndex = -1;
    Zorvan::Game::GameSettings *settings = nullptr;
    bool readyAnswer = true;
};

// Makes a recording interface the network manager's for the object's life,
// through the road the host's interface takes; the manager owns it and ends
// it with the role.
class InstalledRecordingInterface {
public:
    InstalledRecordingInterface() {
        Zorvan::Game::NetworkManager::setServerInterfaceFactory(
            [this](bool) { return interface = new RecordingNetworkInterface(); });
        Zorvan::Game::NetworkManager::getInstance().init(Zorvan::Game::nrServer);
    }
    ~InstalledRecordingInterface() {
        Zorvan::Game::NetworkManager::getInstance().end();
        Zorvan::Game::NetworkManager::setServerInterfaceFactory(nullptr);
    }
    InstalledRecordingInterface(const InstalledRecordingInterface &) = delete;
    InstalledRecordingInterface &operator=(const InstalledRecordingInterface &) = delete;

    RecordingNetworkInterface *operator->() const { return interface; }

private:
    RecordingNetworkInterface *interface = nullptr;
};

}  // namespace ZorvanTest
