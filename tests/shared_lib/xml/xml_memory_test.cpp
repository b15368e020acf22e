#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "counting_allocator.h"
#include "saved_game_sample.h"
#include "temp_dir.h"
#include "xml/xml_tree.h"

namespace {

using Shared::Xml::XmlTree;
using ZorvanXmlTest::HeapCounter;

// Heap bytes per file byte that a load may take at its peak: the file buffer,
// the parser's nodes and the finished tree together (about 14 here). A node that
// reserved room for a thousand children and attributes would take hundreds of
// times more.
const double peakBytesPerFileByte = 24.0;

TEST(XmlMemoryTest, ALargeSavedGameLoadsInASmallMultipleOfItsSize) {
    const int elementCount = 50000;
    ZorvanTest::TempDir folder;
    const std::string path = folder.write("saved.xml", ZorvanXmlTest::makeSavedGameText(elementCount));
    const int64_t fileSize = static_cast<int64_t>(ZorvanTest::readFileBytes(path).size());

    XmlTree tree;
    const int64_t before = HeapCounter::liveBytes();
    HeapCounter::resetPeak();
    tree.load(path);
    const int64_t peak = HeapCounter::peakBytes() - before;
    const int64_t held = HeapCounter::liveBytes() - before;

    ASSERT_NE(tree.getRootNode(), nullptr);
    EXPECT_EQ(tree.getRootNode()->getChild("Game")->getChild("World")->getChildCount(),
              static_cast<std::size_t>((elementCount - 3 + 16) / 17));
    EXPECT_LE(static_cast<double>(peak), peakBytesPerFileByte * static_cast<double>(fileSize))
        << "file " << fileSize << " bytes, peak " << peak << ", tree " << held;
    std::printf("file %lld bytes, load peak %lld bytes (%.1fx), tree %lld bytes (%.1fx)\n",
                static_cast<long long>(fileSize), static_cast<long long>(peak),
                static_cast<double>(peak) / static_cast<double>(fileSize), static_cast<long long>(held),
                static_cast<double>(held) / static_cast<double>(fileSize));
}

}  // namespace
