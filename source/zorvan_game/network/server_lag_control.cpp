// The server's watch over its clients' lag during a match: warnings, pause
// requests to the match, and dropping a client that stays too far behind.

#include <atomic>
#include <exception>

#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/server_interface.h"
#include "platform/common/chrono.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::currentTime;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The number of entries walked in slots and slotMutexes; both are indexed with the same number, so
// a slot is read under the mutex at its own index.
const int slotCount = GameConstants::maxPlayers;

// One check at a time in the process: a check's texts go through a
// broadcast that may come back here.
std::atomic<bool> lagCheckInProgress{false};

// Claims lagCheckInProgress for one scope. exchange() sets the flag and returns its old value in
// one step, so of two checks that start together just one sees false and enters. A guard that did
// not enter leaves the flag alone when destroyed; clearing it there would let another check in
// while the first still runs.
class LagCheckGuard {
public:
    LagCheckGuard() : entered(!lagCheckInProgress.exchange(true)) {}
    ~LagCheckGuard() {
        if (entered) {
            lagCheckInProgress = false;
        }
    }
    LagCheckGuard(const LagCheckGuard &) = delete;
    LagCheckGuard &operator=(const LagCheckGuard &) = delete;
    bool isEntered() const { return entered; }

private:
    const bool entered;
};

// A limit of zero or less switches its test off. The comparison is strict: with a limit of 20, a
// value of 20 passes and 20.5 is over.
bool over(double value, double limit) { return limit > 0 && value > limit; }

}  // namespace

void ServerInterface::readLagLimits() {
    // Each key's default is the value it holds now, so that a setting read
    // once stays in force for the servers made after it.
    static LagLimits processLimits;
    Config &config = Config::getInstance();
    const auto read = [&config](const char *key, double &value) {
        // These four limits go through int both as default text and as value read, so they hold
        // whole numbers after a read.
        value = config.getInt(key, std::to_string(static_cast<int>(value)).c_str());
    };
    read("MaxFrameCountLagAllowed", processLimits.maxFrameCountLagAllowed);
    read("MaxClientLagTimeAllowed", processLimits.maxClientLagTimeAllowed);
    read("MaxFrameCountLagAllowedEver", processLimits.maxFrameCountLagAllowedEver);
    read("MaxClientLagTimeAllowedEver", processLimits.maxClientLagTimeAllowedEver);
    // A fraction of the limits, not a number out of a hundred: 0.50 makes the warning start beyond
    // half of a limit.
    processLimits.warnFrameCountLagPercent = config.getFloat("WarnFrameCountLagPercent", "0.50");
    lagLimits = processLimits;
}

// Two waits must both be over: the grace period since the match start and the interval since
// lastLagCheckTime. A start time of 0 or less counts as no start.
void ServerInterface::runTimedLagCheck(std::vector<std::string> &errors) {
    const int64_t now = currentTime();
    if (matchStarted && matchStartTime > 0 && now - matchStartTime >= lagCheckGraceSeconds &&
        now - lastLagCheckTime >= lagCheckIntervalSeconds) {
        checkForLaggingClients(errors);
    }
}

void ServerInterface::checkForLaggingClients(std::vector<std::string> &errors) {
    if (!matchStarted) {
        return;
    }
    bool anySlot = false;
    for (int index = 0; index < slotCount && !serverExiting; ++index) {
        ConnectionSlot *slot = nullptr;
        {
            // The lock covers just the reading of the pointer and the tests on it; continue
            // releases it as well, because the locker goes out of scope.
            MutexLocker lock(slotMutexes[index], CODE_AT_LINE);
            slot = slots[index];
            if (slot == nullptr || !slot->isConnected() || slot->getLagCheckExempt()) {
                continue;
            }
        }
        // Checked with the slot's lock let go: the texts go through a
        // broadcast, which takes the slot mutexes in their order. The slot
        // stays: slots are deleted only on this thread.
        try {
            anySlot = true;
            const LagCheckResult result = clientLagCheck(slot, false);
            // warned is set at each check that finds the client in the warning range, not just at
            // the one that sends the text, so a pause can still be requested later in the same
            // episode.
            if (result.warned && getGameSettings()->getNetworkPauseGameForLaggedClients()) {
                requestAutoPauseForLag(index, slot);
            }
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                     __FUNCTION__, __LINE__, error.what());
            // A failure is kept for the caller and the loop goes on, so one client's error does
            // not leave the clients after it unchecked.
            errors.push_back(error.what());
        }
    }
    // When no connected, non-exempt slot was found the time stays as it was, so a timed check
    // comes due again at once instead of after a full interval.
    if (anySlot) {
        lastLagCheckTime = currentTime();
    }
}

// Measures one client by frames and by time and sets at most one of warned and exceeded. A result
// with neither set means either that the client is within bounds or that it was not measured:
// exempt, handshake incomplete, still in a grace period, or another check in progress.
ServerInterface::LagCheckResult ServerInterface::clientLagCheck(ConnectionSlot *slot, bool skipTexts) {
    LagCheckResult result;
    if (slot == nullptr || slot->getLagCheckExempt() || !slot->isHandshakeComplete()) {
        return result;
    }
    // Declared outside the try block, so the flag stays claimed until the function is left, by
    // return or by exception.
    LagCheckGuard guard;
    if (!guard.isEntered()) {
        return result;
    }
    try {
        const int64_t now = currentTime();
        const int64_t started = matchStartTime.load();
        const int64_t resumed = joinResumeTime.load();
        // A joinResumeTime of 0 adds no condition. A positive one starts a grace period of its
        // own, and a negative one holds the check back altogether.
        if (started <= 0 || now - started < lagCheckGraceSeconds ||
            (resumed != 0 && (resumed <= 0 || now - resumed < lagCheckGraceSeconds)) || !slot->isConnected()) {
            return result;
        }
        const int period = getGameSettings()->getNetworkFramePeriod();
        const double clientLag = static_cast<double>(currentFrameCount.load() - slot->getCurrentFrameCount());
        // Turns frames behind into frame periods behind: server frame 1000, client frame 900 and a
        // period of 20 give 5. A period of 0 or less gives 0 instead of a division, which leaves
        // the time limits alone to act.
        const double lagCount = period > 0 ? clientLag / period : 0.0;
        // Stored without its fraction, 5.75 as 5, for the connection status text; the comparisons
        // below use the full value.
        slot->setCurrentLagCount(static_cast<int>(lagCount));
        const double lagTime = static_cast<double>(now - slot->getLastCommandListTime());
        const LagLimits &limits = lagLimits;
        // The "Ever" limits hold even where lagging clients are paused for: passing one of them
        // makes pausing false below, so the slot is closed.
        const bool overEver = over(lagCount, limits.maxFrameCountLagAllowedEver) ||
                              over(lagTime, limits.maxClientLagTimeAllowedEver);
        if (over(lagCount, limits.maxFrameCountLagAllowed) || over(lagTime, limits.maxClientLagTimeAllowed) ||
            overEver) {
            result.exceeded = true;
            const bool pausing = getGameSettings()->getNetworkPauseGameForLaggedClients() && !overEver;
            if (!skipTexts) {
                if (pausing) {
                    sendLagText(slot, "ClientLagPausing",
                                "PAUSING GAME TEMPORARILY for %s, exceeded max allowed LAG count of %f [time = %f], "
                                "clientLag = %f [%f], waiting for client to catch up...",
                                lagCount, lagTime);
                } else {
                    sendLagText(slot, "ClientLagDropping",
                                "DROPPING %s, exceeded max allowed LAG count of %f [time = %f], clientLag = %f [%f], "
                                "disconnecting client.",
                                lagCount, lagTime);
                }
            }
            if (!pausing) {
                slot->close();
            }
            return result;
        }
        const double warn = limits.warnFrameCountLagPercent;
        // With a count limit of 20 and a fraction of 0.5, a lag count of 10 is still quiet and
        // 10.5 warns. A limit that is switched off gives no warning either.
        if ((limits.maxFrameCountLagAllowed > 0 && warn > 0 && lagCount > warn * limits.maxFrameCountLagAllowed) ||
            (limits.maxClientLagTimeAllowed > 0 && warn > 0 && lagTime > warn * limits.maxClientLagTimeAllowed)) {
            result.warned = true;
            // The text goes out once per episode. The mark is set even when skipTexts holds the
            // text back, so that episode stays silent afterwards.
            if (!slot->getLagWarningSent()) {
                slot->setLagWarningSent(true);
                if (!skipTexts) {
                    sendLagText(slot, "ClientLagWarning",
                                "LAG WARNING for %s, may exceed max allowed LAG count of %f [time = %f], "
                                "clientLag = %f [%f], WARNING...",
                                lagCount, lagTime);
                }
            }
        } else {
            // The next episode warns again.
            slot->setLagWarningSent(false);
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        throw talvor_runtime_error(error.what());
    }
    return result;
}

// The order of the values must match the placeholders in the English templates: name, count limit,
// time limit, measured count, measured time. The text is formatted once for each language among
// the network players and cut to 4095 bytes.
void ServerInterface::sendLagText(ConnectionSlot *slot, const char *key, const char *english, double lagCount,
                                  double lagTime) {
    Lang &lang = Lang::getInstance();
    const CheckedTextFormat::Arguments values = {slot->getName(), lagLimits.maxFrameCountLagAllowed,
                                                 lagLimits.maxClientLagTimeAllowed, lagCount, lagTime};
    for (const std::string &language : getGameSettings()->getUniqueNetworkPlayerLanguages()) {
        // A translated template is used only when its placeholders fit.
        const std::string text = CheckedTextFormat::formatLanguageText(lang, key, language, english, values);
        sendTextMessage(text.substr(0, 4095), -1, lang.isLanguage(language), language, -1);
    }
}

// Asks the match for a pause through clientLagCallback. Nothing happens while a lag pause is in
// force, once the slot has used up its allowance of pauses, or without a callback.
void ServerInterface::requestAutoPauseForLag(int slotIndex, ConnectionSlot *slot) {
    if (!getGameSettings()->getNetworkPauseGameForLaggedClients() || autoPausedForLag || slot == nullptr ||
        !slot->isConnected() || slot->getAutoPauseCount() >= maxAutoPausesPerSlot || clientLagCallback == nullptr) {
        return;
    }
    // The timer also runs after a resume, so this keeps a new pause from following the last one
    // before autoPauseMillis have passed.
    if (autoPauseTimer.isStarted() && autoPauseTimer.getMillis() < autoPauseMillis) {
        return;
    }
    // Counted before the answer is known, so a refused request uses up one of the slot's pauses
    // too.
    slot->incrementAutoPauseCount();
    autoPausedForLag = true;
    if (clientLagCallback->clientLagHandler(slotIndex, true)) {
        if (autoPauseTimer.isStarted()) {
            autoPauseTimer.stop();
        }
        autoPauseTimer.reset();
        autoPauseTimer.start();
    } else {
        slot->close();
    }
}

// Ends a lag pause once it has lasted autoPauseMillis. It has to be called repeatedly, since
// nothing here fires by itself when the time is up.
void ServerInterface::autoResumeAfterLagPause() {
    if (!getGameSettings()->getNetworkPauseGameForLaggedClients() || !autoPausedForLag ||
        !autoPauseTimer.isStarted() || autoPauseTimer.getMillis() < autoPauseMillis || clientLagCallback == nullptr) {
        return;
    }
    autoPausedForLag = false;
    // The resume concerns the whole match, so -1 is passed in place of a slot index.
    clientLagCallback->clientLagHandler(-1, false);
    autoPauseTimer.stop();
    autoPauseTimer.reset();
    // Started afresh to measure the gap that requestAutoPauseForLag() demands before the next
    // pause.
    autoPauseTimer.start();
}

}}  // namespace Zorvan::Game
