// Peers the host refuses: the bad connect attempts that block an address,
// and the notices of strangers whose binary differs.
#include <cstdio>
#include <iterator>

#include "global/config.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::currentTime;

namespace Zorvan { namespace Game {

namespace {

// Counts refused connects per address and limits how often the host speaks of clients whose binary
// differs. Both records share badAttemptsMutex, and the calls that block an address or send a text
// come after it is released. takeVersionMismatchNotice decides whether a refusal is told now or
// only counted, and tellUnsaidVersionMismatches later reports that count in one message.
const int64_t versionMismatchNoticeSeconds = 60;

}  // namespace

void ServerInterface::notifyBadClientConnectAttempt(const std::string &address) {
    bool block = false;
    {
        MutexLocker lock(badAttemptsMutex, CODE_AT_LINE);
        const int64_t now = currentTime();
        auto found = badClientConnectAttempts.find(address);
        if (found == badClientConnectAttempts.end()) {
            BadConnectAttemptRecord record;
            record.lastAttemptTime = now;
            found = badClientConnectAttempts.emplace(address, record).first;
        }
        Config &config = Config::getInstance();
        const int64_t maxSeconds = config.getInt("BlockBadClientConnectMaxSeconds", "60");
        const uint64_t maxAttempts = static_cast<uint64_t>(config.getInt("BlockBadClientConnectMaxAttempts", "6"));
        BadConnectAttemptRecord &record = found->second;
        // The time is measured from the previous attempt, not the first, so an address that keeps
        // trying within the limit keeps adding up. With the defaults, a count of 6 and another try
        // within 60 seconds gives 7 > 6 and blocks; a longer pause starts again at 1.
        if (now - record.lastAttemptTime <= maxSeconds) {
            block = record.count + 1 > maxAttempts;
        } else {
            record.count = 0;
        }
        ++record.count;
        record.lastAttemptTime = now;
    }
    if (allowInGameJoin) {
        std::printf("notifyBadClientConnectAttempt() #1: %s!\n", address.c_str());
    }
    if (block) {
        serverSocket.addIPAddressToBlockedList(address);
    }
}

bool ServerInterface::takeVersionMismatchNotice(const std::string &address) {
    const int64_t now = currentTime();
    MutexLocker lock(badAttemptsMutex, CODE_AT_LINE);
    // The table forgets addresses told of more than a minute ago, so that
    // it stays as small as the strangers of the last minute.
    for (auto entry = versionMismatchNoticeTimes.begin(); entry != versionMismatchNoticeTimes.end();) {
        entry = now - entry->second >= versionMismatchNoticeSeconds ? versionMismatchNoticeTimes.erase(entry)
                                                                    : std::next(entry);
    }
    // An address told of within the last minute is refused without being counted as unsaid.
    if (versionMismatchNoticeTimes.count(address) != 0) {
        return false;
    }
    // This interval holds across all addresses; a last time of 0 means no notice has been given
    // yet. An address held back here is not entered in the table, so a later try from it can still
    // be told.
    if (lastVersionMismatchNoticeTime > 0 && now - lastVersionMismatchNoticeTime < versionMismatchNoticeIntervalSeconds) {
        ++unsaidVersionMismatches;
        return false;
    }
    versionMismatchNoticeTimes.emplace(address, now);
    lastVersionMismatchNoticeTime = now;
    return true;
}

void ServerInterface::tellUnsaidVersionMismatches() {
    int unsaid = 0;
    {
        MutexLocker lock(badAttemptsMutex, CODE_AT_LINE);
        const int64_t now = currentTime();
        if (unsaidVersionMismatches == 0 || now - lastVersionMismatchNoticeTime < versionMismatchNoticeIntervalSeconds) {
            return;
        }
        // The count is taken and cleared under the lock, so a refusal arriving during the send
        // goes into the next message. Setting the time also makes single notices wait a full
        // interval after this one.
        unsaid = unsaidVersionMismatches;
        unsaidVersionMismatches = 0;
        lastVersionMismatchNoticeTime = now;
    }
    sendTextMessage("Server and client binary mismatch: " + std::to_string(unsaid) + " more clients refused", -1,
                    true, "");
}

}}  // namespace Zorvan::Game
