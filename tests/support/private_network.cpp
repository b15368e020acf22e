#include "private_network.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ZorvanTest {

namespace {

// The interfaces that are up and reach further than this machine.
std::vector<std::string> outsideInterfaces() {
    std::vector<std::string> names;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0) {
        // Nothing known of the network is no proof that it is private.
        names.push_back("(the interface list could not be read)");
        return names;
    }
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        if (std::find(names.begin(), names.end(), entry->ifa_name) == names.end()) {
            names.push_back(entry->ifa_name);
        }
    }
    ::freeifaddrs(list);
    return names;
}

}  // namespace

std::string privateNetworkMissing() {
    const std::vector<std::string> outside = outsideInterfaces();
    if (outside.empty()) {
        return std::string();
    }
    std::string names;
    for (const std::string &name : outside) {
        names += (names.empty() ? "" : ", ") + name;
    }
    std::string reason = "hosts or searches only in a network namespace of loopback alone, and this one also holds " +
                         names + " (run it through scripts/in-private-network, as scripts/test does)";
    // scripts/test says why it could not make one.
    const char *why = std::getenv("ZORVAN_NO_PRIVATE_NETWORK");
    if (why != nullptr && why[0] != '\0') {
        reason += ": ";
        reason += why;
    }
    return reason;
}

}  // namespace ZorvanTest
