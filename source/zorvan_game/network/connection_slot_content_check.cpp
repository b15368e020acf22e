// The content check of the lobby: the client's checksums against the host's
// files, and the file lists and files offered to a client that lacks some.
#include <algorithm>
#include <exception>

#include "global/config.h"
#include "network/connection_slot.h"
#include "network/file_transfer_server.h"
#include "network/host_log.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/scenario_folder.h"
#include "network/server_interface.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"
#include "util/system_flags.h"

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

// Computes the host's tileset, tech and map checksums, compares them with the client's, and on a
// mismatch rebuilds dataCheckFiles, the list that handleFileCheck and handleFileRequest later work
// from.
void ConnectionSlot::handleGameDataStatus() {
    NetworkMessageSynchNetworkGameDataStatus status;
    if (!receiveMessage(&status)) {
        closeForIncompleteRecord(nmtSynchNetworkGameDataStatus);
        return;
    }
    // The results of an earlier status are withdrawn first. If a check below throws, the slot then
    // stands as not checked instead of keeping an old answer.
    setTechMismatchReport("");
    setDataCheckReceived(false);
    // The host's own file checks: a failure here is the host's, not the
    // client's, so it is reported and the connection stays.
    try {
        using namespace Shared::PlatformCommon;
        const GameSettings &settings = *serverInterface->getGameSettings();
        const std::string scenarioFolder = scenarioFolderOfSetting(settings.getScenarioDir(), settings.getScenario());
        Config &config = Config::getInstance();
        const std::vector<std::string> tilesetRoots = config.getPathListForType(ptTilesets, scenarioFolder);
        const std::vector<std::string> techRoots = config.getPathListForType(ptTechs, scenarioFolder);
        const uint32_t tilesetCRC =
            getFolderTreeContentsCheckSumRecursively(tilesetRoots, "/" + settings.getTileset() + "/*", ".xml", nullptr);
        const uint32_t techCRC =
            getFolderTreeContentsCheckSumRecursively(techRoots, "/" + settings.getTech() + "/*", ".xml", nullptr);
        const std::string mapPath = Config::getMapPath(settings.getMap(), scenarioFolder, false);
        Shared::Util::Checksum mapChecksum;
        // Without a map path no file is added, and the sum of the empty checksum is compared like
        // any other.
        if (!mapPath.empty()) {
            mapChecksum.addFile(mapPath);
        }
        const uint32_t mapCRC = mapChecksum.getSum();
        setMapCRCMatches(mapCRC == status.getMapCRC());
        setTilesetCRCMatches(tilesetCRC == status.getTilesetCRC());
        setTechCRCMatches(techCRC == status.getTechCRC());
        if (!allCRCsMatch()) {
            const bool offerFiles = config.getBool("AllowDownloadDataSynch", "false");
            // The client names entries by position, so the list is started afresh and filled in a
            // fixed order: tileset, tech, map. With 3 tileset files and 5 tech files, the map is
            // entry 9.
            dataCheckFiles.clear();
            if (offerFiles && !getTilesetCRCMatches()) {
                const FileChecksumList files = getFolderTreeContentsCheckSumListRecursively(
                    tilesetRoots, "/" + settings.getTileset() + "/*", tilesetCRC != 0 ? ".xml" : "");
                dataCheckFiles.insert(dataCheckFiles.end(), files.begin(), files.end());
            }
            // Unlike the tileset and the map, the tech files are listed even when no files are
            // offered, because the mismatch report is built from them.
            if (!getTechCRCMatches()) {
                const FileChecksumList files = getFolderTreeContentsCheckSumListRecursively(
                    techRoots, "/" + settings.getTech() + "/*", (!offerFiles || techCRC != 0) ? ".xml" : "");
                dataCheckFiles.insert(dataCheckFiles.end(), files.begin(), files.end());
                setTechMismatchReport(status.getTechFileMismatchReport(settings.getTech(), files));
            }
            if (offerFiles && !getMapCRCMatches() && !mapPath.empty()) {
                dataCheckFiles.emplace_back(mapPath, mapCRC);
            }
            if (offerFiles && !dataCheckFiles.empty()) {
                // Only the first entry is sent unasked. The client requests further ones by index
                // through handleFileCheck, and each answer carries the size of the list so that it
                // knows where to end.
                sendFileCheck(1);
            }
        } else {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "client data synch ok\n");
        }
    } catch (const std::exception &error) {
        // The early return skips the three flags below: the data check stays marked as not
        // received, and no mismatch is announced to the lobby for a failure on the host's side.
        logNetworkError(__FILE__, __FUNCTION__, __LINE__, error.what());
        MutexLocker lock(threadErrorsMutex, CODE_AT_LINE);
        threadErrors.push_back(error.what());
        return;
    }
    // The mismatch is noted before the acknowledgement is set, so a thread that sees
    // dataCheckAcknowledged turn true finds the mismatch flag already up to date.
    dataCheckMismatchUnreported = !allCRCsMatch();
    setDataCheckReceived(true);
    dataCheckAcknowledged = true;
}

// Answers with one entry of dataCheckFiles: the list's size, the index, the checksum and the path.
// Indexes count from 1, both here and in the messages.
void ConnectionSlot::sendFileCheck(int fileIndex) {
    // Only an entry the list holds is answered: an index from the client
    // outside it (or an empty list) gets nothing.
    if (fileIndex < 1 || static_cast<std::size_t>(fileIndex) > dataCheckFiles.size()) {
        logSlotLine("Dropped a file check for entry " + std::to_string(fileIndex) + " of " +
                std::to_string(dataCheckFiles.size()) + " on slot " + std::to_string(getPlayerIndex()));
        return;
    }
    // Entry 1 of the message is element 0 of the list; the range test above keeps the subtraction
    // from going below zero.
    const auto &entry = dataCheckFiles[static_cast<std::size_t>(fileIndex - 1)];
    NetworkMessageSynchNetworkGameDataFileCRCCheck answer(static_cast<uint32_t>(dataCheckFiles.size()),
                                                          static_cast<uint32_t>(fileIndex), entry.second,
                                                          entry.first);
    sendMessage(&answer);
}

void ConnectionSlot::handleFileCheck() {
    NetworkMessageSynchNetworkGameDataFileCRCCheck request;
    if (!receiveMessage(&request)) {
        closeForIncompleteRecord(nmtSynchNetworkGameDataFileCRCCheck);
        return;
    }
    // The index arrives as an unsigned 32-bit value and is capped before the cast, which could
    // otherwise turn a large one negative. 4294967295 becomes 2147483647, which sendFileCheck then
    // drops as outside the list.
    sendFileCheck(static_cast<int>(std::min<uint32_t>(request.getFileIndex(), 0x7fffffffu)));
}

// Hands a client's request for a file to the file transfer server, along with the paths and
// folders it may be matched against.
void ConnectionSlot::handleFileRequest() {
    NetworkMessageSynchNetworkGameDataFileGet request;
    if (!receiveMessage(&request)) {
        closeForIncompleteRecord(nmtSynchNetworkGameDataFileGet);
        return;
    }
    FileTransferServer *files = serverInterface->getFileTransferServer();
    // Tested after the message was read, so that without a transfer server the request is ignored
    // but the stream stays in step for the next message.
    if (files == nullptr) {
        return;
    }
    std::vector<std::string> servable;
    // The paths come from the last list built by handleGameDataStatus. Before any mismatch was
    // found the list is empty, and so is servable.
    for (const auto &entry : dataCheckFiles) {
        servable.push_back(entry.first);
    }
    const GameSettings &settings = *serverInterface->getGameSettings();
    const std::string scenarioFolder = scenarioFolderOfSetting(settings.getScenarioDir(), settings.getScenario());
    std::vector<std::string> folders;
    Config &config = Config::getInstance();
    // Gathers the roots of tilesets, techs and maps for the current scenario. They are looked up
    // anew for each request, so they follow the settings in force now, while the paths above date
    // from the content check.
    for (PathType type : {ptTilesets, ptTechs, ptMaps}) {
        for (const std::string &root : config.getPathListForType(type, scenarioFolder)) {
            folders.push_back(root);
        }
    }
    files->addRequest(getIpAddress(true), request.getFileName(), servable, folders);
}

}}  // namespace Zorvan::Game
