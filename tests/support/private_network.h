#pragma once

#include <string>

namespace ZorvanTest {

// A test that hosts a match or searches for one sends datagrams to the
// broadcast address of every interface of its network and to the gateway
// search's multicast group. The suite's traffic must stay on this machine, so
// such tests run only in a network namespace that holds loopback alone
// (scripts/test runs the suite in one). Empty when this process's network is
// such a namespace; otherwise the reason, which the test gives as it skips.
std::string privateNetworkMissing();

}  // namespace ZorvanTest

// Skips the current test (in a test body or a fixture's SetUp) outside a
// network namespace of loopback alone; for files that include gtest.
#define ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK()                                \
    do {                                                                     \
        const std::string zorvanNetworkMissing = ZorvanTest::privateNetworkMissing(); \
        if (!zorvanNetworkMissing.empty()) {                                 \
            GTEST_SKIP() << zorvanNetworkMissing;                            \
        }                                                                    \
    } while (0)
