// The content catalogue's lines as the master server sends them, hostile ones
// among them, and the CRC of the installed copy set beside the server's.
#include "network/mod_catalogue.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/common/crc_cache.h"
#include "platform/common/folder_checksum.h"
#include "temp_dir.h"
#include "util/checksum.h"

using namespace Zorvan::Game;
using Kind = ModCatalogue::Kind;

namespace {

uint32_t crcOf(const std::string &bytes) {
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(bytes.data()), bytes.size()));
}

struct LineCase {
    Kind kind;
    std::string line;
    bool yieldsEntry;
};

void PrintTo(const LineCase &lineCase, std::ostream *out) { *out << '"' << lineCase.line << '"'; }

class CatalogueLines : public testing::TestWithParam<LineCase> {};

TEST_P(CatalogueLines, EntryOnlyFromAWholeLineWithAPlainNameAndWebAddresses) {
    ModCatalogEntry entry;
    EXPECT_EQ(GetParam().yieldsEntry, ModCatalogue::readLine(GetParam().kind, GetParam().line, entry))
        << GetParam().line;
}

const std::string web = "http://h/x.7z|https://h/p.png";
INSTANTIATE_TEST_SUITE_P(
    Lines, CatalogueLines,
    testing::Values(LineCase{Kind::techTrees, "a|4|123|text|" + web, true},
                    LineCase{Kind::techTrees, "a|4|123|text|http://h/x.7z", false},  // five fields
                    LineCase{Kind::maps, "a.qvm|4|123|text|http://h/x.qvm", false},
                    LineCase{Kind::tilesets, "a|123|text|http://h/x.7z|", true},
                    LineCase{Kind::scenarios, "a|123|text|" + web + "|extra|fields", true},
                    LineCase{Kind::tilesets, "", false}, LineCase{Kind::tilesets, "|1|d|" + web, false},
                    LineCase{Kind::tilesets, "a;touch x|1|d|" + web, false},
                    LineCase{Kind::tilesets, "a$(id)|1|d|" + web, false},
                    LineCase{Kind::tilesets, "`x`|1|d|" + web, false},
                    LineCase{Kind::tilesets, "../up|1|d|" + web, false},
                    LineCase{Kind::tilesets, "a/b|1|d|" + web, false},
                    LineCase{Kind::tilesets, "a\\b|1|d|" + web, false},
                    LineCase{Kind::tilesets, "..|1|d|" + web, false},
                    LineCase{Kind::tilesets, "a|1|d|file:///etc/passwd|", false},
                    LineCase{Kind::tilesets, "a|1|d|ftp://h/a.7z|", false},
                    LineCase{Kind::tilesets, "a|1|d||", false},
                    LineCase{Kind::tilesets, "a|1|d|http://h/a.7z|file:///etc/passwd", false},
                    LineCase{Kind::tilesets, "a|1|d|HTTPS://h/a.7z|", true}));

TEST(ModCatalogue, FieldsLandInTheKindsOrder) {
    ModCatalogEntry tech;
    ASSERT_TRUE(ModCatalogue::readLine(Kind::techTrees, "a|4|123|text|http://u|http://i", tech));
    EXPECT_EQ("a", tech.name);
    EXPECT_EQ("4", tech.count);
    EXPECT_EQ("123", tech.crc);
    EXPECT_EQ("text", tech.description);
    EXPECT_EQ("http://u", tech.url);
    EXPECT_EQ("http://i", tech.imageUrl);
    EXPECT_EQ(ModCatalogEntry::typeTechTree, tech.type);

    ModCatalogEntry tileset;
    ASSERT_TRUE(ModCatalogue::readLine(Kind::tilesets, "a|123|text|http://u|http://i\r", tileset));  // a line of a CRLF reply
    EXPECT_EQ("123", tileset.crc);
    EXPECT_EQ("", tileset.count);
    EXPECT_EQ("http://i", tileset.imageUrl);
    EXPECT_EQ(ModCatalogEntry::typeTileset, tileset.type);
}

TEST(ModCatalogue, ReplyIsCutIntoAtMostTenThousandLines) {
    bool truncated = true;
    EXPECT_EQ(std::vector<std::string>({"a", "b\r", ""}), ModCatalogue::splitReply("a\nb\r\n", truncated));
    EXPECT_FALSE(truncated);

    std::string reply;
    for (int i = 0; i < 10005; ++i) reply += "line\n";
    const std::vector<std::string> lines = ModCatalogue::splitReply(reply, truncated);
    EXPECT_EQ(ModCatalogue::lineLimit, lines.size());
    EXPECT_TRUE(truncated);

    reply.clear();
    for (int i = 0; i < 9999; ++i) reply += "line\n";
    EXPECT_EQ(10000u, ModCatalogue::splitReply(reply, truncated).size());
    EXPECT_FALSE(truncated);
}

TEST(ModCatalogue, ServerCrcIsKnownOnlyAsANonZeroUnsignedNumber) {
    const struct {
        const char *text;
        bool known;
        uint32_t value;
    } cases[] = {{"123", true, 123},          {"4294967295", true, 4294967295u}, {"0", false, 0},
                 {"", false, 0},              {"4294967296", false, 0},          {"-5", false, 0},
                 {"12abc", false, 0},         {" 12", false, 0},                 {"99999999999999999999", false, 0}};
    for (const auto &c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(c.known, ModCatalogue::serverCrc(c.text, value)) << c.text;
        if (c.known) {
            EXPECT_EQ(c.value, value);
        }
    }
}

class InstalledContent : public testing::Test {
protected:
    void SetUp() override {
        folders.installed = root.path() + "data/techs";
        folders.user = root.path() + "user/techs";
        Shared::Util::resetFolderCrcCaches();
        // The folder sums' cache files go to the test's folder, not the working one.
        std::filesystem::create_directories(root.path() + "cache");
        Shared::PlatformCommon::setCrcCacheFolder(root.path() + "cache/");
    }
    void TearDown() override { Shared::PlatformCommon::setCrcCacheFolder(""); }
    ZorvanTest::TempDir root;
    ModContentFolders folders;
    ModCatalogue::CheckedPaths noCachedPaths;
};

// The sum is that of the copy a match uses: the game's own before the user's.
TEST_F(InstalledContent, FolderCrcSumsTheXmlFilesOfTheGamesCopyFirst) {
    // Layout and other files do not count.
    root.write("user/techs/a/a.xml", "<a>\n  <b/>\n</a>\n");
    root.write("user/techs/a/f/u.xml", "<u/>");
    root.write("user/techs/a/readme.txt", "ignored");
    ModCatalogue techs(Kind::techTrees);
    techs.setReply("a|1|1|d|http://h/a.7z|");
    techs.reparse(folders, noCachedPaths);
    const uint32_t expected = crcOf("a.xml<a><b/></a>") + crcOf("u.xml<u/>");
    EXPECT_EQ(std::to_string(expected), techs.find("a")->localCrc);
    EXPECT_EQ(expected, ModCatalogue::contentCrc(Kind::techTrees, root.path() + "user/techs/a", "a"));
    // A copy's own sum reads its files afresh.
    root.write("user/techs/a/f/u.xml", "<v/>");
    EXPECT_EQ(crcOf("a.xml<a><b/></a>") + crcOf("u.xml<v/>"),
              ModCatalogue::contentCrc(Kind::techTrees, root.path() + "user/techs/a", "a"));

    // The game's own copy hides the user's.
    root.write("data/techs/a/a.xml", "<a/>");
    Shared::Util::resetFolderCrcCaches();
    techs.reparse(folders, noCachedPaths);
    EXPECT_EQ(std::to_string(crcOf("a.xml<a/>")), techs.find("a")->localCrc);

    techs.parseLine("b|1|1|d|http://h/b.7z|", folders, noCachedPaths);
    EXPECT_EQ("0", techs.find("b")->localCrc);
}

TEST_F(InstalledContent, MapCrcIsTheFileSumAndEmptyWhenAbsent) {
    folders.installed = root.path() + "data/maps";
    folders.user = root.path() + "user/maps/";
    root.write("data/maps/m.qvm", "installed");
    root.write("user/maps/o.qvm", "own");
    ModCatalogue maps(Kind::maps);
    maps.setReply("m.qvm|2|5|d|http://h/m.qvm|\nn.qvm|2|5|d|http://h/n.qvm|\no.qvm|2|5|d|http://h/o.qvm|");
    maps.reparse(folders, noCachedPaths);
    EXPECT_EQ(std::to_string(crcOf("m.qvminstalled")), maps.find("m.qvm")->localCrc);
    EXPECT_EQ("", maps.find("n.qvm")->localCrc);
    EXPECT_EQ(std::to_string(crcOf("o.qvmown")), maps.find("o.qvm")->localCrc);

    // A user's copy of a shipped map is never the one a match uses.
    root.write("user/maps/m.qvm", "downloaded");
    maps.reparse(folders, noCachedPaths);
    EXPECT_EQ(std::to_string(crcOf("m.qvminstalled")), maps.find("m.qvm")->localCrc);
    // A replaced file is summed afresh.
    root.write("user/maps/o.qvm", "replaced");
    maps.reparse(folders, noCachedPaths);
    EXPECT_EQ(std::to_string(crcOf("o.qvmreplaced")), maps.find("o.qvm")->localCrc);
    // A download is summed under the map's name, not its temporary one.
    EXPECT_EQ(crcOf("m.qvmdownloaded"),
              ModCatalogue::contentCrc(Kind::maps, root.write("user/maps/m.qvm.download", "downloaded"), "m.qvm"));
}

TEST_F(InstalledContent, ANameMetTwiceKeepsItsLastLineAndHostileLinesAreNeverStored) {
    ModCatalogue tilesets(Kind::tilesets);
    tilesets.setReply("a|1|first|http://h/a.7z|\na;touch x|1|d|http://h/x.7z|\na|2|second|http://h/a.7z|\nshort");
    tilesets.reparse(folders, noCachedPaths);
    ASSERT_EQ(1u, tilesets.getTable().size());
    EXPECT_EQ("second", tilesets.find("a")->description);
    EXPECT_EQ(4u, tilesets.getLines().size());
}

TEST_F(InstalledContent, CachedPathsAloneMaySkipTheRead) {
    root.write("user/techs/a/a.xml", "<a/>");
    ModCatalogue techs(Kind::techTrees);
    ModCatalogue::CheckedPaths checked = {{ModCatalogue::itemFolderSearchPath(folders.user, "a"), true}};
    techs.parseLine("a|1|1|d|http://h/a.7z|", folders, checked);
    root.write("user/techs/a/a.xml", "<changed/>");
    Shared::Util::resetFolderCrcCaches();
    techs.parseLine("a|1|1|d|http://h/a.7z|", folders, checked);
    EXPECT_EQ(std::to_string(crcOf("a.xml<a/>")), techs.find("a")->localCrc);  // the folder sum was cached
    techs.parseLine("a|1|1|d|http://h/a.7z|", folders, noCachedPaths);
    EXPECT_EQ(std::to_string(crcOf("a.xml<changed/>")), techs.find("a")->localCrc);
}

}  // namespace
