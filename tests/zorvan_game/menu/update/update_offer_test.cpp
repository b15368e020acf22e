// What an update server's reply offers: the order of version texts, and the
// archive only under a plain name at an http or https address.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "menu/update/game_version_order.h"
#include "menu/update/update_offer.h"

using Zorvan::Game::compareGameVersions;
using Zorvan::Game::UpdateOffer;

namespace {

TEST(GameVersionOrder, EveryNumericFieldCountsAndADevelopmentBuildComesBeforeItsRelease) {
    const struct {
        const char *local, *remote;
        int order;
    } cases[] = {
        {"v1.2.3", "v1.2.3", 0},
        {"v1.2.3", "v1.2.4", -1},
        {"v1.2.3", "v1.2.1", 1},   // an older text is not offered
        {"v1.2", "v1.2.1", -1},    // a missing field is 0
        {"v1.2.0", "v1.2", 0},
        {"v1.10", "v1.9", 1},      // numbers, not letters
        {"v2.0", "v1.99.9", 1},
        {"v1.2.3-dev", "v1.2.3", -1},
        {"v1.2.3", "v1.2.3-dev", 1},
        {"v1.2.3", "v1.2.3-hotfix", -1},  // a re-release of the same numbers is offered
        {"v1.2.3", "", 1},         // a reply without a version announces nothing
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.order, compareGameVersions(c.local, c.remote)) << c.local << " against " << c.remote;
    }
}

// Builds the key=value lines of a server that announces v9.1.0. An empty archiveUrl leaves out the
// archive and signature lines together, and both are written for Linux-X64 whatever platform the
// caller then asks for.
std::string reply(const std::string &archiveUrl, const std::string &allow = "true") {
    std::string text = "LatestGameVersion=v9.1.0\nLatestGameVersionReleaseDate=2026-12-01\nAllowUpdateDownloads=" + allow + "\n";
    if (!archiveUrl.empty()) {
        text += UpdateOffer::archiveKey("Linux-X64") + "=" + archiveUrl + "\n";
        text += UpdateOffer::signatureKey("Linux-X64") + "=abcd\n";
    }
    return text;
}

// The scheme and the last part of the path decide: "..", a space, a percent escape and an empty
// name are each refused although the scheme is http.
TEST(UpdateOfferTest, OnlyAPlainNameAtAnHttpAddressIsOffered) {
    const struct {
        const char *url;
        bool offered;
    } cases[] = {
        {"http://127.0.0.1:1/talvor-9.1.0.7z", true},
        {"https://updates.invalid/dl/talvor_9.1.0-linux.7z", true},
        {"ftp://127.0.0.1/talvor.7z", false},
        {"file:///etc/passwd", false},
        {"http://127.0.0.1:1/..", false},
        {"http://127.0.0.1:1/a b.7z", false},
        {"http://127.0.0.1:1/..%2Fx", false},
        {"http://127.0.0.1:1/", false},
    };
    for (const auto &c : cases) {
        const UpdateOffer offer = UpdateOffer::fromReply(reply(c.url), "v1.0.0", "Linux-X64");
        // A refused address does not hide the version: v9.1.0 is still newer than v1.0.0.
        EXPECT_TRUE(offer.newer);
        EXPECT_EQ(c.offered, offer.canDownload()) << c.url;
        // The reason is empty exactly when the download is offered, so a refusal can't go
        // unexplained.
        EXPECT_EQ(c.offered, offer.refusal.empty()) << c.url << ": " << offer.refusal;
        if (c.offered) {
            EXPECT_EQ("abcd", offer.signatureHex);
        }
    }
}

TEST(UpdateOfferTest, ANewerVersionWithoutADownloadIsANoticeAndTheSameVersionNothing) {
    const UpdateOffer noArchive = UpdateOffer::fromReply(reply(""), "v1.0.0", "Linux-X64");
    EXPECT_TRUE(noArchive.newer);
    EXPECT_FALSE(noArchive.canDownload());
    EXPECT_EQ("v9.1.0", noArchive.version);
    EXPECT_EQ("2026-12-01", noArchive.releaseDate);
    // The address is a plain one, so the false flag alone withholds the download.
    EXPECT_FALSE(UpdateOffer::fromReply(reply("http://127.0.0.1:1/a.7z", "false"), "v1.0.0", "Linux-X64").canDownload());
    // Another platform's archive is not this build's.
    EXPECT_FALSE(UpdateOffer::fromReply(reply("http://127.0.0.1:1/a.7z"), "v1.0.0", "Windows-X64").canDownload());
    // The local version equals the announced one, which compares as 0 and is not newer.
    EXPECT_FALSE(UpdateOffer::fromReply(reply("http://127.0.0.1:1/a.7z"), "v9.1.0", "Linux-X64").newer);
    // Without a release date line the date falls back to a question mark.
    EXPECT_EQ("?", UpdateOffer::fromReply("LatestGameVersion=v9\n", "v1.0", "Linux-X64").releaseDate);
    // A flag that is neither true nor false throws; it is not quietly read as false.
    EXPECT_THROW(UpdateOffer::fromReply(reply("http://127.0.0.1:1/a.7z", "maybe"), "v1.0.0", "Linux-X64"),
                 std::exception);
}

}  // namespace
