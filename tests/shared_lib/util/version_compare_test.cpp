/*
 * Runs the version helpers over tables of texts, well formed and not. Compatibility and order are
 * separate questions: v3.6.0 and v3.6.1 share major and minor number, which is all the order looks
 * at, and are still incompatible.
 */
#include "util/version_compare.h"

#include <gtest/gtest.h>

using namespace Shared::Util;

namespace {

struct CompatibilityCase {
    const char *client;
    const char *server;
    bool compatible;
};

TEST(VersionCompareTest, CompatibilityTable) {
    // Equal texts pass even when they are no versions. A differing last number is accepted for
    // v3.8.0 with v3.8.2 and v3.7.1 with v3.7.2, but not for v3.7.0 with v3.7.1, whichever side is
    // the client.
    const CompatibilityCase cases[] = {
        {"v3.8.0", "v3.8.2", true},
        {"v3.7.0", "v3.7.1", false},
        {"v3.7.1", "v3.7.0", false},
        {"v3.7.1", "v3.7.2", true},
        {"v3.6.0", "v3.6.1", false},
        {"v3.6.0", "v3.6.0-beta", false},
        {"v3.8", "v3.8.1", true},
        {"v3.9.1", "v3.10.1", false},
        {"v4.8.0", "v3.8.0", false},
        {"3.8.0", "v3.8.1", true},
        {"v3.8.0-beta", "v3.8.0-beta-abc", true},
        {"v3.8.0-beta-abc", "v3.8.0-beta", true},
        {"v3.13-dev", "v3.13-dev-abc", false},
        {"v3.13-dev", "v3.13-dev", true},
        {"nonsense", "nonsense", true},
        {"", "", true},
        {"", "v3.8.0", false},
        {"v3..8", "v3.8.0", false},
        {"v3.x.1", "v3.x.1.5", true},
        {"v3.x.1", "v3.x.2", false},
    };
    for (const CompatibilityCase &c : cases) {
        EXPECT_EQ(checkVersionComptability(c.client, c.server), c.compatible)
            << "client " << c.client << ", server " << c.server;
    }
}

struct NumberCase {
    const char *text;
    int major;
    int minor;
};

TEST(VersionCompareTest, MajorAndMinorNumbers) {
    // Without a dot even the major number reads as 0, as in "v3". An unreadable part gives 0 and
    // leaves the other part alone.
    const NumberCase cases[] = {
        {"v3.8.1", 3, 8}, {"v3.13-dev", 3, 13}, {"v3", 0, 0}, {"vX.1", 0, 1},
        {"", 0, 0},       {"v3.dev", 3, 0},     {"v10.20", 10, 20},
    };
    for (const NumberCase &c : cases) {
        EXPECT_EQ(getMajorVersionNumber(c.text), c.major) << c.text;
        EXPECT_EQ(getMinorVersionNumber(c.text), c.minor) << c.text;
    }
}

struct OrderCase {
    const char *a;
    const char *b;
    int order;
};

TEST(VersionCompareTest, OrderByMajorThenMinor) {
    // Parts compare as numbers: 13 is above 9, though "v3.13" sorts before "v3.9" as text.
    const OrderCase cases[] = {
        {"v3.13-dev", "v3.9.0", 1}, {"v3.9.0", "v3.13-dev", -1}, {"v3.8", "v3.8.5", 0},
        {"v4.0", "v3.99", 1},       {"v2.99", "v3.0", -1},
    };
    for (const OrderCase &c : cases) {
        EXPECT_EQ(compareVersionTexts(c.a, c.b), c.order) << c.a << " against " << c.b;
    }
}

}  // namespace
