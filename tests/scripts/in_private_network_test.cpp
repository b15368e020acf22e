// The suite's own network: scripts/in-private-network runs a command in a
// network namespace of loopback alone, or says why it could not; the tests
// that host check their namespace and skip outside such a one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "build_paths.h"
#include "child_process.h"
#include "private_network.h"
#include "temp_dir.h"

using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;

namespace {

std::string scriptPath() { return std::string(ZorvanTest::sourceRootDir()) + "/scripts/in-private-network"; }

std::string selfPath() {
    char buffer[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Everything the program wrote (standard error too) once it ended.
std::string outputOf(const std::vector<std::string> &argv, int *exitCode = nullptr) {
    ChildProcess child(argv, true);
    std::string line;
    while (child.readLine(line, 60000)) {
    }
    EXPECT_TRUE(child.waitForExit(10000, exitCode)) << child.transcript();
    return child.transcript();
}

bool namespacesAllowed() {
    int exitCode = -1;
    ChildProcess probe({"unshare", "-rn", "true"});
    return probe.waitForExit(30000, &exitCode) && exitCode == 0;
}

}  // namespace

TEST(InPrivateNetwork, TheCommandSeesLoopbackAloneAndUp) {
    if (!namespacesAllowed()) {
        GTEST_SKIP() << "this machine allows no network namespace of the test's own";
    }
    int exitCode = -1;
    const std::string links = outputOf({scriptPath(), "ip", "-o", "link", "show"}, &exitCode);
    EXPECT_EQ(exitCode, 0) << links;
    EXPECT_EQ(links.find('\n'), links.rfind('\n')) << "one interface only:\n" << links;
    EXPECT_NE(links.find(": lo: <LOOPBACK,UP"), std::string::npos) << links;
    // The command's own arguments and exit code come through.
    EXPECT_EQ(outputOf({scriptPath(), "sh", "-c", "exit 7"}, &exitCode), "");
    EXPECT_EQ(exitCode, 7);
}

// Where no namespace can be made (here: an unshare that refuses), the run
// says so and goes on with the reason in the environment.
TEST(InPrivateNetwork, WithoutANamespaceTheRunSaysWhyAndGoesOn) {
    TempDir bin;
    const std::string fake = bin.write("unshare", "#!/bin/sh\necho 'unshare failed: Operation not permitted' >&2\nexit 1\n");
    ASSERT_EQ(::chmod(fake.c_str(), 0755), 0);
    const std::string path = bin.path() + ":" + std::getenv("PATH");
    int exitCode = -1;
    const std::string output = outputOf(
        {"env", "PATH=" + path, scriptPath(), "sh", "-c", "echo \"reason [$ZORVAN_NO_PRIVATE_NETWORK]\""}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("in-private-network: no network namespace of its own could be made ("), std::string::npos)
        << output;
    EXPECT_NE(output.find("the tests that host or search the network skip"), std::string::npos) << output;
    EXPECT_NE(output.find("reason [no network namespace of its own could be made (unshare"), std::string::npos)
        << output;
    EXPECT_NE(output.find("Operation not permitted"), std::string::npos) << output;
}

// The role of the test below, run in namespaces of its own.
TEST(PrivateNetworkRole, HostingTest) {
    if (std::getenv("ZORVAN_GUARD_ROLE") == nullptr) {
        GTEST_SKIP() << "runs only inside the private network guard's test";
    }
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    std::cout << "WOULD HOST" << std::endl;
}

TEST(PrivateNetworkGuard, AHostingTestRunsWithLoopbackAloneAndSkipsBesideAnotherInterface) {
    if (!namespacesAllowed()) {
        GTEST_SKIP() << "this machine allows no network namespace of the test's own";
    }
    const std::string role = "ZORVAN_GUARD_ROLE=1 exec \"$0\" --gtest_filter=PrivateNetworkRole.HostingTest\n";
    const std::string alone = outputOf({"unshare", "-rn", "sh", "-c", "ip link set lo up || exit 3\n" + role, selfPath()});
    EXPECT_NE(alone.find("WOULD HOST"), std::string::npos) << alone;

    // An interface beside loopback, down: still nothing leaves.
    const std::string down = outputOf({"unshare", "-rn", "sh", "-c",
                                       "ip link set lo up && ip link add zg0 type veth peer name zg1 || exit 3\n" + role,
                                       selfPath()});
    EXPECT_NE(down.find("WOULD HOST"), std::string::npos) << down;

    // Once it is up the hosting test skips, naming it and the reason given.
    const std::string up = outputOf(
        {"unshare", "-rn", "sh", "-c",
         "ip link set lo up && ip link add zg0 type veth peer name zg1 && ip link set zg0 up || exit 3\n"
         "export ZORVAN_NO_PRIVATE_NETWORK='unshare refused'\n" +
             role,
         selfPath()});
    EXPECT_EQ(up.find("WOULD HOST"), std::string::npos) << up;
    EXPECT_NE(up.find("[  SKIPPED ]"), std::string::npos) << up;
    EXPECT_NE(up.find("this one also holds zg0"), std::string::npos) << up;
    EXPECT_NE(up.find(": unshare refused"), std::string::npos) << up;
}
