#include "graphics/file_reader.h"

#include <gtest/gtest.h>

#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "image_test_tools.h"
#include "temp_dir.h"

using namespace Shared::Graphics;

namespace {

// Its own program: clearing the registry is the process's last act with it.
TEST(ClearedReaderRegistry, LookupsFindNoListAndEveryReaderIsTried) {
    ZorvanTest::TempDir dir;
    Pixmap2D picture(3, 2, 3);
    ZorvanTest::fillPattern(picture);
    picture.save(dir.file("picture.png"));
    picture.save(dir.file("picture.bmp"));

    FileReader<Pixmap2D>::clearReaderRegistry();
    for (const auto &entry : FileReader<Pixmap2D>::getReaderRegistry()) {
        EXPECT_EQ(nullptr, entry.second) << entry.first;
    }
    for (const auto &entry : FileReader<Pixmap3D>::getReaderRegistry()) {
        EXPECT_EQ(nullptr, entry.second) << entry.first;
    }
    Pixmap2D pixmap;
    pixmap.load(dir.file("picture.bmp"));
    EXPECT_EQ(ZorvanTest::pixelBytes(picture), ZorvanTest::pixelBytes(pixmap));
    // Without its entry a PNG file goes to the bitmap reader first.
    const std::string png = dir.file("picture.png");
    EXPECT_EQ(0u, ZorvanTest::errorOf([&] { pixmap.load(png); }).find(png + " is not a bitmap"));
}

}  // namespace
