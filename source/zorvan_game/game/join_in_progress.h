#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/posix/ftp_client_callback_interface.h"

namespace Shared { namespace Platform {
class FTPClientThread;
}}  // namespace Shared::Platform

namespace Zorvan { namespace Game {

class ClientInterface;
class Game;
class Program;

// The joining player's way into a match that is already running. Once the
// host's settings have come, the player asks to be let in; the host pauses
// the match, hands the player the computer's faction, saves the match and
// answers Ready. The saved game is then fetched from the host's file server
// ("talvor-saved-server.zip", one zlib stream), unpacked beside it as
// "talvor-saved-client.xml" and a match is made from it with the host's
// settings; that match waits for the host at its start and goes on from the
// host's frame.
//
// Everything but the download's completion runs on the caller's thread; the
// completion only records the result, the unpacking happens in update().
class JoinInProgress : public Shared::Platform::FTPClientCallbackInterface {
public:
    enum Stage {
        waitingForSettings,  // the host's settings have not come yet
        waitingForHost,      // asked to be let in; the host has not said Ready
        fetchingSave,        // the saved game is on its way
        saveReady,           // unpacked: newMatch may be called
        failed               // see getError
    };

    static const char *const hostSaveName;       // the host's compressed copy
    static const char *const fetchedSaveName;    // the copy as it arrives here
    static const char *const unpackedSaveName;   // the saved game read here
    // A saved game that inflates beyond this is refused.
    static const uint64_t maxSavedGameBytes = 256ull * 1024 * 1024;

    // The client must be connected to a host whose match is running.
    explicit JoinInProgress(ClientInterface &client);
    // Stops the download if one is under way.
    ~JoinInProgress() override;
    JoinInProgress(const JoinInProgress &) = delete;
    JoinInProgress &operator=(const JoinInProgress &) = delete;

    // One step, after each ClientInterface::updateLobby of the lobby.
    void update();
    Stage getStage() const;
    std::string getError() const;
    // The folder of the three files: "temp/" below the writable logs folder,
    // else below the user data root.
    static std::string saveFolder();

    // The match made from the unpacked save with the host's settings; a save
    // that is refused raises talvor_runtime_error with the reason.
    std::unique_ptr<Game> newMatch(Program *program, bool masterserverMode = false) const;

    // Unpacks a fetched copy into the saved game read by newMatch; false
    // (with nothing left behind) for a damaged or over-long stream.
    static bool unpack(const std::string &archive, const std::string &savedGame);

    void FTPClient_CallbackEvent(const std::string &itemName, Shared::Platform::FtpClientEventKind kind,
                                 const Shared::Platform::FtpClientResultPair &result, void *userData) override;

private:
    void askToBeLetIn();
    void requestSave();
    void takeArrivedSave();
    void fail(const std::string &text);
    // A fetch that broke off: fails once the host said why (it dropped this
    // player), the connection ended, or a wait for the host's word passed.
    void failOnceTheHostSaysWhy(const std::string &text);
    void stopDownload();

    ClientInterface &client;
    Stage stage = waitingForSettings;
    std::string error;
    // When the fetch was seen to fail (steady clock, ms); -1: it has not.
    int64_t fetchFailedMillis = -1;
    std::unique_ptr<Shared::Platform::FTPClientThread> download;
    // Written by the download thread, read here.
    mutable std::mutex arrivalMutex;
    bool arrived = false;
    bool arrivalFailed = false;
    std::string arrivalText;
};

}}  // namespace Zorvan::Game
