/*
 * Checks Checksum against known CRC-32 values and against zlib. Bytes, strings and numbers extend
 * one running sum, while files queued with addFile each get a CRC of name and content, and these
 * are added together. File sums live in a cache shared by all Checksum objects, so a test that
 * rewrites a path must call resetFolderCrcCaches before summing it again. For XML files a slow
 * bytewise reduction in this code serves as the model for the fast one.
 */
#include "util/checksum.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "util/talvor_runtime_error.h"

using Shared::Util::Checksum;
using Shared::Util::resetFolderCrcCaches;

// Expected values are python3's zlib.crc32 of the bytes named beside them
// (ints packed with struct.pack('<i' / '<I' / '<f' / '<q', value)).
namespace {

// Uses a new Checksum for each call, so only the shared file cache can carry a result from one
// call to the next.
uint32_t sumOfFiles(const std::vector<std::string> &paths) {
    Checksum checksum;
    for (const std::string &path : paths) {
        checksum.addFile(path);
    }
    return checksum.getSum();
}

// Byte i of the long test sequence; python: ((i * 2654435761) >> 13) & 0xFF.
std::string longSequence() {
    // The length is 1 MiB plus 7, which is no multiple of 8, so a tail remains after the 8-byte
    // steps.
    std::string bytes((1 << 20) + 7, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The product needs more than 32 bits, hence uint64_t. For i = 1 it is 0x9E3779B1; shifted
        // right by 13 that is 0x4F1BB, and the byte kept is 0xBB.
        bytes[i] = static_cast<char>(((uint64_t(i) * 2654435761u) >> 13) & 0xFF);
    }
    return bytes;
}

TEST(ChecksumTest, FreshObjectsHoldTheStandardCrc32) {
    struct Case {
        std::string bytes;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {longSequence(), 0xCFEF014A},
    };
    for (const Case &c : cases) {
        Checksum whole;
        whole.addString(c.bytes);
        EXPECT_EQ(c.crc, whole.getSum()) << c.bytes.size();

        // Pieces of every length around the 8-byte steps give the same sum.
        for (size_t split : {size_t(1), size_t(3), size_t(8), size_t(13), c.bytes.size() / 2}) {
            Checksum pieces;
            // Splits longer than the text are cut to its length. For "123456789" a split of 13
            // becomes 9 and the second piece is empty, which must not change the sum.
            const size_t first = std::min(split, c.bytes.size());
            pieces.addBytes(c.bytes.data(), first);
            pieces.addString(c.bytes.substr(first));
            EXPECT_EQ(c.crc, pieces.getSum()) << c.bytes.size() << " split " << split;
        }
    }
}

TEST(ChecksumTest, NumbersEnterLeastSignificantByteFirst) {
    struct Case {
        const char *label;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*add)(Checksum &);
        uint32_t crc;
    };
    // A float passed to addInt enters as its four stored bytes, not as a rounded integer: 1.5f is
    // 0x3FC00000 and goes in as 00 00 C0 3F.
    const Case cases[] = {
        {"int 1", [](Checksum &c) { c.addInt(int32_t(1)); }, 0x99F8B879},
        {"int -2", [](Checksum &c) { c.addInt(int32_t(-2)); }, 0x4743989A},
        {"uint 0xDEADBEEF", [](Checksum &c) { c.addInt(uint32_t(0xDEADBEEF)); }, 0x1A5A601F},
        {"float 1.5", [](Checksum &c) { c.addInt(1.5f); }, 0x5CD8256F},
        {"int64 0x0102030405060708", [](Checksum &c) { c.addInt64(0x0102030405060708LL); }, 0xA5CCED25},
        {"int64 -5", [](Checksum &c) { c.addInt64(-5); }, 0xA50ED1E6},
    };
    for (const Case &c : cases) {
        Checksum checksum;
        c.add(checksum);
        EXPECT_EQ(c.crc, checksum.getSum()) << c.label;
    }
}

// The cache outlives a single test, so it is emptied on both sides: no test sees sums left by an
// earlier one or leaves its own behind.
class ChecksumFileTest : public ::testing::Test {
protected:
    void SetUp() override { resetFolderCrcCaches(); }
    void TearDown() override { resetFolderCrcCaches(); }

    ZorvanTest::TempDir tmp;
};

TEST_F(ChecksumFileTest, FileSumIsCrcOfNameThenContent) {
    const std::string file = tmp.write("a/x.txt", "abc");
    EXPECT_EQ(0xF23C5C4Fu, sumOfFiles({file}));  // crc32(b"x.txtabc")
    // The folder does not count, the name does.
    EXPECT_EQ(0xF23C5C4Fu, sumOfFiles({tmp.write("b\\x.txt", "abc")}));
    EXPECT_EQ(0x3E965CD1u, sumOfFiles({tmp.write("a/y.txt", "abc")}));  // crc32(b"y.txtabc")

    // addFileToSum extends the running sum at once instead of queueing. A failed call returns
    // false and must leave the sum as it was, which the last check here confirms.
    Checksum direct;
    EXPECT_TRUE(direct.addFileToSum(file));
    EXPECT_EQ(0xF23C5C4Fu, direct.getSum());
    EXPECT_FALSE(direct.addFileToSum(tmp.file("missing.txt")));
    EXPECT_FALSE(direct.addFileToSum(tmp.path() + "a"));  // a folder is no file
    EXPECT_EQ(0xF23C5C4Fu, direct.getSum());
}

TEST_F(ChecksumFileTest, XmlLayoutAndCommentsDoNotCount) {
    // Reduced by hand: crc32(b'unit.xml<?xmlversion="1.0"?><unitname="worker"hp="100"><skillname="movefast"/></unit>')
    const uint32_t reduced = 0x1A233A89;
    // Blanks are dropped inside attribute values as well, so "move fast" and "movefast" count as
    // the same text. An element inside a comment does not count at all.
    const std::string layouts[] = {
        "<?xml version=\"1.0\"?>\n<!-- a comment -->\n<unit name=\"worker\" hp=\"100\">\n"
        "\t<skill name=\"move fast\"/>  <!-- fast -->\n</unit>\n",
        "<?xml version=\"1.0\"?>\r\n<unit name=\"worker\"  hp=\"100\">\r\n    <skill name=\"movefast\" />"
        "<!---->\r\n</unit>",
        "<?xml version=\"1.0\"?><unit name=\"worker\" hp=\"100\"><!-- <skill name=\"x\"/> --><skill "
        "name=\"move fast\"/></unit>\n\n",
    };
    for (const std::string &layout : layouts) {
        // Every layout goes to the same path, so without the reset the second one would be
        // answered from the cached sum of the first.
        resetFolderCrcCaches();
        EXPECT_EQ(reduced, sumOfFiles({tmp.write("unit.xml", layout)})) << layout;
    }

    struct Case {
        const char *name;
        std::string content;
        uint32_t crc;
    };
    const Case cases[] = {
        // Not ".xml" exactly: every byte counts. crc32(b'UNIT.XML<a>\n <b/>\n</a>\n')
        {"UNIT.XML", "<a>\n <b/>\n</a>\n", 0xCA0996B6},
        // "<!--" as the very last bytes opens no comment. crc32(b't.xml<a/><!--')
        {"t.xml", "<a/>\n<!--", 0xAF59CB83},
        // The opening dashes close the comment too. crc32(b's.xml<a>b</a>')
        {"s.xml", "<a><!-->b</a>", 0x35AF52F2},
    };
    // The names differ, so no case can pick up the cached sum of another and no reset is needed.
    for (const Case &c : cases) {
        EXPECT_EQ(c.crc, sumOfFiles({tmp.write(c.name, c.content)})) << c.name;
    }
}

// The reduction written the plain way, one byte at a time, for the test below.
std::string reducedXml(const std::string &text) {
    std::string kept;
    bool inComment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inComment) {
            // The two dashes may belong to the opening itself. In "<a><!-->b</a>" the comment
            // opens at index 3, and the '>' at index 7 finds dashes at 6 and 5, so it closes and b
            // is kept. The check on i keeps the look back inside the text.
            inComment = !(c == '>' && i >= 3 && text[i - 1] == '-' && text[i - 2] == '-');
        } else if (c == '<' && i + 4 < text.size() && text.compare(i + 1, 3, "!--") == 0) {
            // An opening needs at least one byte after it. In "<a/>\n<!--" the '<' is at 5 and the
            // size is 9, so 5 + 4 < 9 fails and the four bytes are kept as text.
            inComment = true;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            kept += c;
        }
    }
    return kept;
}

// Texts of random pieces, so that layout bytes, comment openings and closings
// fall on every position of the reader's chunks and at the end of the file.
TEST_F(ChecksumFileTest, XmlReductionMatchesTheBytewiseRuleAnywhere) {
    const char *const pieces[] = {"<!--", "-->", "<!-->", "--", "-", ">", "<", " ", "\t", "\r\n", "\n",
                                  "a", "name=\"x y\"", "<unit>", "</unit>", "0123456789abcdef"};
    // A fixed start value gives the same texts on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps modulo 2^32 by design.
    uint32_t state = 12345;
    for (int round = 0; round < 60; ++round) {
        std::string text;
        // Lengths run from 1 to 414 pieces.
        const int length = 1 + round * 7;
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            // The upper bits choose the piece. With 16 pieces, the lowest four bits of such a
            // generator would repeat after 16 steps and give the same short pattern over and over.
            text += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        resetFolderCrcCaches();
        // The file name enters the sum ahead of the content and is not reduced.
        const std::string reduced = "r.xml" + reducedXml(text);
        const uint32_t expected =
            static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(reduced.data()), reduced.size()));
        ASSERT_EQ(expected, sumOfFiles({tmp.write("r.xml", text)})) << text;
    }
}

// Texts where the fast reduction could slip: openings and closings on every
// offset of a chunk and of its look-ahead, blanks only, runs of kept bytes
// longer than the gathering block, comments left open to the end, bytes
// above 0x7F.
std::vector<std::string> trickyXmlTexts() {
    std::vector<std::string> texts = {"", "\r\n\t ", std::string(40000, '\t'), std::string(70000, 'k')};
    std::string blanks;
    for (int i = 0; i < 100; ++i) {
        // The index runs 0, 3, 2, 1 and repeats, so the blanks come as tab, space, carriage
        // return, newline. Each round stores one more length, from 1 to 100.
        blanks += "\t\n\r "[i * 7 % 4];
        texts.push_back(blanks);
    }
    for (size_t at = 0; at < 40; ++at) {
        // The first third is blanks and the rest is kept bytes: at = 9 gives three spaces and six
        // letters. Dropped and kept bytes thus both come before the opening.
        const std::string before = std::string(at, 'a').replace(0, at / 3, std::string(at / 3, ' '));
        // Cuts the text at each length after the prefix. With size = at + 4 it ends right behind
        // "<!--", which then opens no comment; from at + 14 on, substr returns the whole text.
        for (size_t size = at; size < at + 30; ++size) {
            texts.push_back((before + "<!-- c -->b\r\nc").substr(0, size));
        }
        texts.push_back("<!--" + std::string(at, '-') + ">x\ty");
        // The '>' in "- ->" has only one dash directly before it and must not close the comment;
        // the "-->" after it does, so just "tail" is kept.
        texts.push_back("<!--" + std::string(at, 'z') + "- ->-->tail");
    }
    std::string layered;
    std::string open;
    std::string wide;
    for (int i = 0; i < 9000; ++i) {
        layered += i % 5 == 0 ? "\r\n" : i % 3 == 0 ? "<!---->" : "<a b=\"1\"/>\t";
        // A space always stands before the dash of "->", so the first comment never closes and
        // everything after "<x>" is dropped.
        open += i % 2 == 0 ? "<!-- " : "-> x";
        // These bytes run from 0x80 to 0xFF and are negative where char is signed; they must not
        // be mistaken for blanks or dropped.
        wide += static_cast<char>(0x80 + i % 128);
        wide += i % 11 == 0 ? " " : "";
    }
    texts.push_back(layered);
    texts.push_back("<x>" + open);
    texts.push_back(wide);
    return texts;
}

TEST(ChecksumXmlTest, BothKernelsMatchTheBytewiseRule) {
    for (const std::string &text : trickyXmlTexts()) {
        // An exact-size copy, so the sanitizer sees any read past the end.
        const std::unique_ptr<unsigned char[]> bytes(new unsigned char[text.size()]);
        std::copy(text.begin(), text.end(), bytes.get());
        const std::string reduced = "seed" + reducedXml(text);
        const uint32_t expected =
            static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef *>(reduced.data()), reduced.size()));
        // Runs the same bytes with the portable flag off and on. The seed added first shows that
        // the XML content continues a running sum and does not start a new one.
        for (const bool portable : {false, true}) {
            Checksum checksum;
            checksum.addString("seed");
            checksum.addXmlContent(bytes.get(), text.size(), portable);
            ASSERT_EQ(expected, checksum.getSum()) << "portable " << portable << ", " << text.size() << " bytes: "
                                                   << text.substr(0, 200);
        }
    }
}

TEST_F(ChecksumFileTest, QueuedFilesAreAddedInAnyOrderOnce) {
    const std::string x = tmp.write("d/x.txt", "abc");
    const std::string y = tmp.write("d/y.txt", "abc");
    // File sums are added, so their order cannot matter. Here the total 0x130D2B920 wraps to
    // 0x30D2B920. A path queued twice counts once, and the empty path adds nothing.
    const uint32_t expected = 0xF23C5C4Fu + 0x3E965CD1u;  // wraps modulo 2^32
    EXPECT_EQ(expected, sumOfFiles({x, y}));
    EXPECT_EQ(expected, sumOfFiles({y, x, y, "", x}));

    Checksum mixed;
    mixed.addString("ignored once a file is queued");
    mixed.addFile(x);
    EXPECT_EQ(0xF23C5C4Fu, mixed.getSum());
    EXPECT_EQ(0xF23C5C4Fu, mixed.getFileListSum());

    // The copy gets a file list of its own: queueing y there must not lengthen the list of the
    // object it came from.
    Checksum copy = mixed;
    copy.addFile(y);
    EXPECT_EQ(expected, copy.getSum());
    EXPECT_EQ(1u, mixed.getFileList().size());

    // Without queued files getFileListSum is 0, even when bytes have been added.
    Checksum noFiles;
    noFiles.addString("abc");
    EXPECT_EQ(0u, noFiles.getFileListSum());
}

TEST_F(ChecksumFileTest, FileSumsAreCachedUntilReset) {
    const std::string path = tmp.file("later.txt");
    // A missing file counts as 0, and that 0 is cached too: creating the file changes nothing
    // until the reset.
    EXPECT_EQ(0u, sumOfFiles({path}));
    tmp.write("later.txt", "abc");
    EXPECT_EQ(0u, sumOfFiles({path}));
    resetFolderCrcCaches();
    const uint32_t first = sumOfFiles({path});
    EXPECT_NE(0u, first);
    tmp.write("later.txt", "changed");
    EXPECT_EQ(first, sumOfFiles({path}));
}

TEST_F(ChecksumFileTest, PathWithoutSeparatorRaises) {
    Checksum checksum;
    EXPECT_FALSE(checksum.addFileToSum("zorvan_absent_file.txt"));  // not opened, so no name is taken
    const std::string name = "zorvan_checksum_cwd_test.txt";
    // The temporary stream is destroyed at the end of this statement, so the text is written and
    // the file closed before it is summed. The bare name puts it in the working directory, outside
    // the temporary folder, so it is removed by hand.
    std::ofstream(name) << "abc";
    EXPECT_THROW(checksum.addFileToSum(name), Shared::Platform::talvor_runtime_error);
    remove(name.c_str());
}

TEST_F(ChecksumFileTest, ThreadsShareTheFileCache) {
    std::vector<std::string> paths;
    uint32_t expected = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string content(1000 + i * 37, static_cast<char>('a' + i));
        paths.push_back(tmp.write("t/f" + std::to_string(i) + ".txt", content));
        // Takes each file's sum without the queue, then adds them up the way the queue does,
        // wrapping included.
        Checksum single;
        single.addFileToSum(paths.back());
        expected += single.getSum();
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it. The rest is captured
        // by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                // One thread empties the cache every fifth round while the others use it. The
                // files do not change, so sums computed anew must equal the cached ones.
                if (t == 0 && round % 5 == 0) {
                    resetFolderCrcCaches();
                }
                if (sumOfFiles(paths) != expected) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(0, wrong.load());
}

}  // namespace
