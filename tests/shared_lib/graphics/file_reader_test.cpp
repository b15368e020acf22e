/*
 * Exercises the choice of an image reader for a file: the registry that maps extensions to
 * readers, the full list tried when that gives no result, and the errors raised on the way. The
 * first tests look at the registry's contents and at name matching without any files. The fixture
 * then saves small pictures and copies their bytes under misleading names, so that extension and
 * content disagree. The error text shows which reader had the file last.
 */
#include "graphics/file_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "graphics/bmp_reader.h"
#include "graphics/jpg_reader.h"
#include "graphics/pixmap2d.h"
#include "graphics/pixmap3d.h"
#include "graphics/png_reader.h"
#include "graphics/png_reader_3d.h"
#include "graphics/tga_reader.h"
#include "graphics/tga_reader_3d.h"
#include "image_test_tools.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"

using namespace Shared::Graphics;
using ZorvanTest::errorOf;

namespace {

// Lists the dynamic type of each reader, in list order. The dereference matters: typeid of the
// pointer itself would give the base type for all of them.
template <typename T>
std::vector<std::string> readerTypes(const typename FileReader<T>::ReaderList &readers) {
    std::vector<std::string> names;
    for (const FileReader<T> *reader : readers) {
        names.push_back(typeid(*reader).name());
    }
    return names;
}

// Expands to the names of the given types in the order written, so comparing it with readerTypes
// checks order as well as membership.
template <typename... Readers>
std::vector<std::string> typeNames() {
    return {typeid(Readers).name()...};
}

TEST(ReaderRegistry, HoldsEveryReaderUnderItsExtensions) {
    const auto &registry2D = FileReader<Pixmap2D>::getReaderRegistry();
    // Five entries for four readers, as "jpg" and "jpeg" both lead to the JPEG reader.
    EXPECT_EQ(5u, registry2D.size());
    EXPECT_EQ((typeNames<BMPReader>()), readerTypes<Pixmap2D>(*registry2D.at("bmp")));
    EXPECT_EQ((typeNames<JPGReader>()), readerTypes<Pixmap2D>(*registry2D.at("jpg")));
    EXPECT_EQ((typeNames<JPGReader>()), readerTypes<Pixmap2D>(*registry2D.at("jpeg")));
    EXPECT_EQ((typeNames<PNGReader>()), readerTypes<Pixmap2D>(*registry2D.at("png")));
    EXPECT_EQ((typeNames<TGAReader>()), readerTypes<Pixmap2D>(*registry2D.at("tga")));
    const auto &registry3D = FileReader<Pixmap3D>::getReaderRegistry();
    EXPECT_EQ(2u, registry3D.size());
    EXPECT_EQ((typeNames<PNGReader3D>()), readerTypes<Pixmap3D>(*registry3D.at("png")));
    EXPECT_EQ((typeNames<TGAReader3D>()), readerTypes<Pixmap3D>(*registry3D.at("tga")));

    // The order is part of the contract: it is the order of trial when no extension matches, and
    // the tests below expect the bitmap reader first.
    EXPECT_EQ((typeNames<BMPReader, JPGReader, PNGReader, TGAReader>()),
              readerTypes<Pixmap2D>(FileReader<Pixmap2D>::getFileReaders()));
    EXPECT_EQ((typeNames<PNGReader3D, TGAReader3D>()), readerTypes<Pixmap3D>(FileReader<Pixmap3D>::getFileReaders()));
}

// Only an exact extension counts: neither a matching tail nor another case.
TEST(ReaderRegistry, ExtensionsMatchExactly) {
    const FileReader<Pixmap2D> *png = FileReader<Pixmap2D>::getReaderRegistry().at("png")->front();
    const struct {
        const char *name;
        bool readable;
    } cases[] = {{"a.png", true}, {"dir/a.b.png", true}, {"a.apng", false}, {"apng", false}, {"a.PNG", false},
                 {"a.png.bak", false}, {"dir.png/a", false}, {"dir.png\\a", false}, {"a.", false}};
    for (const auto &c : cases) {
        // These files do not exist, so the answer rests on the name alone. In "dir.png/a" the last
        // dot belongs to the folder, and "apng" has no dot at all.
        EXPECT_EQ(c.readable, png->canRead(std::string(c.name))) << c.name;
    }
}

// Supplies a JPEG and a bitmap of the same picture. Width 3 and height 2 differ, so a test can
// tell that the right dimension came back.
class ReaderRegistryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Pixmap2D picture(3, 2, 3);
        ZorvanTest::fillPattern(picture);
        picture.save(dir.file("picture.jpg"));
        picture.save(dir.file("picture.bmp"));
        jpegBytes = ZorvanTest::readBytes(dir.file("picture.jpg"));
    }
    // Writes the bytes under a name of the test's choosing and returns the full path, ready to
    // load.
    std::string copyAs(const std::string &name, const std::string &bytes) {
        ZorvanTest::writeBytes(dir.file(name), bytes);
        return dir.file(name);
    }
    ZorvanTest::TempDir dir;
    std::string jpegBytes;
};

TEST_F(ReaderRegistryFiles, TheExtensionChoosesTheReaderFirst) {
    Pixmap2D pixmap;
    pixmap.load(copyAs("x.jpeg", jpegBytes));
    EXPECT_EQ(3, pixmap.getW());
    // Upper case matches no entry: every reader is tried, the bitmap reader first.
    const std::string upper = copyAs("x.JPG", jpegBytes);
    // A find result of 0 means that the message begins with this text. The bitmap reader raises an
    // error on these bytes instead of giving up, so the JPEG reader is not reached.
    EXPECT_EQ(0u, errorOf([&] { pixmap.load(upper); }).find(upper + " is not a bitmap"));
    // The dot of a folder is no extension.
    const std::string folder = dir.path() + "dir.old/";
    // The folder has to exist before copyAs can write into it.
    Shared::PlatformCommon::createDirectoryPaths(folder);
    const std::string noExtension = copyAs("dir.old/texture", jpegBytes);
    EXPECT_EQ(0u, errorOf([&] { pixmap.load(noExtension); }).find(noExtension + " is not a bitmap"));
    // A bitmap loads under any name.
    pixmap.load(copyAs("bitmap.dat", ZorvanTest::readBytes(dir.file("picture.bmp"))));
    EXPECT_EQ(2, pixmap.getH());
}

// A reader that gives up lets the next try: a 5-byte file named .jpg is
// too short for the JPEG reader, and the second pass over all readers ends at
// the PNG reader, which rejects it.
TEST_F(ReaderRegistryFiles, AReaderThatGivesUpPassesTheFileOn) {
    // The bytes start with BM, the signature of a bitmap, so the bitmap reader does not raise the
    // error that it raises for JPEG bytes.
    const std::string tiny = copyAs("tiny.jpg", "BMxyz");
    Pixmap2D pixmap;
    EXPECT_EQ(0u, errorOf([&] { pixmap.load(tiny); }).find(tiny + " is not a png"));
    // A failed load leaves the pixmap without a path.
    EXPECT_EQ("", pixmap.getPath());
}

TEST_F(ReaderRegistryFiles, MissingFilesNameTheirErrorCodes) {
    Pixmap2D pixmap;
    const std::string missing = dir.file("missing.png");
    // The number in brackets tells the entry points apart: #2 is load by extension, #3 a read that
    // makes a new object, #4 a read into a given one and #1 the trial of a whole list.
    EXPECT_EQ(0u, errorOf([&] { pixmap.load(missing); }).find("[#2] Could not open file, result: 2 - 2 [" + missing + "]"));
    const FileReader<Pixmap2D> *bmp = FileReader<Pixmap2D>::getFileReaders().front();
    EXPECT_EQ(0u, errorOf([&] { bmp->read(missing); }).find("[#3] Could not open file " + missing));
    EXPECT_EQ(0u, errorOf([&] { bmp->read(missing, &pixmap); }).find("[#4] Could not open file " + missing));
    EXPECT_EQ(0u, errorOf([&] { FileReader<Pixmap2D>::readWithAnyReader(FileReader<Pixmap2D>::getFileReaders(), missing); })
                      .find("[#1] Could not open file " + missing));
}

TEST_F(ReaderRegistryFiles, StreamFormsMakeNewObjects) {
    const FileReader<Pixmap2D> *jpg = FileReader<Pixmap2D>::getReaderRegistry().at("jpg")->front();
    std::istringstream good(jpegBytes);
    // The stream form of canRead judges the content, as a stream has no name to go by.
    EXPECT_TRUE(jpg->canRead(good));
    std::istringstream bad("not an image at all");
    EXPECT_FALSE(jpg->canRead(bad));
    // This form makes the pixmap itself and hands its ownership to the caller.
    std::unique_ptr<Pixmap2D> made = jpg->read(dir.file("picture.jpg"));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(3, made->getComponents());
    std::unique_ptr<Pixmap2D> any =
        FileReader<Pixmap2D>::readWithAnyReader(FileReader<Pixmap2D>::getFileReaders(), dir.file("picture.bmp"));
    ASSERT_NE(nullptr, any);
    EXPECT_EQ(3, any->getW());
}

}  // namespace
