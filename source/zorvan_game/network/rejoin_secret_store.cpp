#include "network/rejoin_secret_store.h"

#include <map>
#include <mutex>

namespace Zorvan { namespace Game {

namespace {

// Any lobby's or join menu's thread may ask.
std::mutex &storeMutex() {
    static std::mutex *const mutex = new std::mutex();
    return *mutex;
}

std::map<std::string, std::string> &secretsByHost() {
    static std::map<std::string, std::string> *const secrets = new std::map<std::string, std::string>();
    return *secrets;
}

}  // namespace

std::string RejoinSecretStore::secretFor(const std::string &hostUUID) {
    if (hostUUID.empty()) {
        return std::string();
    }
    std::lock_guard<std::mutex> lock(storeMutex());
    const auto found = secretsByHost().find(hostUUID);
    return found != secretsByHost().end() ? found->second : std::string();
}

void RejoinSecretStore::keep(const std::string &hostUUID, const std::string &secret) {
    if (hostUUID.empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(storeMutex());
    if (secret.empty()) {
        secretsByHost().erase(hostUUID);
    } else {
        secretsByHost()[hostUUID] = secret;
    }
}

}}  // namespace Zorvan::Game
