// Time-based identifiers: 10^5 of them, checked by python3's uuid module for
// version and variant, none twice, all of one node whose multicast bit is set.
#include "util/time_based_uuid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "../graphics/image_test_tools.h"
#include "temp_dir.h"

using Shared::Util::TimeBasedUuid;

TEST(TimeBasedUuid, AHundredThousandAreDistinctVersionOneOfOneNode) {
    ZorvanTest::TempDir folder;
    const std::string listPath = folder.file("uuids.txt");
    std::ofstream list(listPath);
    std::set<std::string> seen;
    uint64_t lastTimestamp = 0;
    for (int i = 0; i < 100000; ++i) {
        TimeBasedUuid uuid;
        Shared::Util::createTimeBasedUuid(uuid);
        // Puts the 60-bit timestamp together from 12, 16 and 32 bits; the mask drops the version
        // held in the top four bits. It must grow strictly, even for identifiers made within one
        // clock tick.
        const uint64_t timestamp = (static_cast<uint64_t>(uuid.timeHighAndVersion & 0x0FFF) << 48) |
                                   (static_cast<uint64_t>(uuid.timeMid) << 32) | uuid.timeLow;
        ASSERT_GT(timestamp, lastTimestamp) << "made at " << i;
        lastTimestamp = timestamp;
        const std::string text = uuid.toText();
        ASSERT_TRUE(seen.insert(text).second) << text;
        list << text << "\n";
    }
    // Writes out what the stream still buffers, so that python3 reads the complete list.
    list.close();
    // The last 12 hex digits are the node. The multicast bit is the lowest bit of its first byte,
    // so the second digit must be odd. A failed assert ends the script with a non-zero status
    // before it prints "checked".
    const std::string check =
        "import sys, uuid\n"
        "nodes = set()\n"
        "for line in open(sys.argv[1]):\n"
        "    u = uuid.UUID(line.strip())\n"
        "    assert str(u) == line.strip(), line\n"
        "    assert u.version == 1 and u.variant == uuid.RFC_4122, line\n"
        "    nodes.add(line.strip()[-12:])\n"
        "assert len(nodes) == 1, nodes\n"
        "assert int(next(iter(nodes))[1], 16) % 2 == 1, nodes\n"
        "print('checked')\n";
    const ZorvanTest::ToolResult result = ZorvanTest::runTool({"python3", "-c", check, listPath});
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ("checked\n", result.output);
}

TEST(TimeBasedUuid, TheRecordIsItsSixteenBytesInFieldOrder) {
    TimeBasedUuid uuid;
    Shared::Util::createTimeBasedUuid(uuid);
    unsigned char bytes[16];
    std::memcpy(bytes, &uuid, sizeof(bytes));
    EXPECT_EQ(uuid.clockSequenceHigh, bytes[8]);
    // The top two bits, binary 10, mark the RFC 4122 variant.
    EXPECT_EQ(0x80, bytes[8] & 0xC0);
    EXPECT_EQ(0, std::memcmp(uuid.node, bytes + 10, 6));
    // In the 8-4-4-4-12 layout, index 14 is the first digit of the third group, which is the
    // version.
    EXPECT_EQ('1', uuid.toText()[14]);
}
