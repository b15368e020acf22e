/*
 * Checks that each pickable entity gets a distinct colour and that reading drawn colours back from
 * the frame buffer finds the entities under a rectangle. The colour tests need no window: they
 * follow the shared generator and its list of used colours, which entities join when constructed
 * and leave when destroyed. The picking tests draw rectangles in pick colours in a real GL window
 * and compare the indices returned. They replace GLEW's buffer mapping function to count calls or
 * make them fail, which shows whether pixels came through a pixel buffer or straight from the
 * frame buffer. Generator, list and reader are static, so tests reset them before use.
 */
#include "graphics/base_color_pick_entity.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "../platform/sdl/gl_test_window.h"
#include "graphics/pixel_buffer_wrapper.h"
#include "util/talvor_runtime_error.h"

using Shared::Graphics::BaseColorPickEntity;
using Shared::Graphics::PixelBufferWrapper;
using Shared::Platform::talvor_runtime_error;

namespace {

class PickTarget : public BaseColorPickEntity {
public:
    std::string getPickName() const override { return "target"; }
};

using Color = std::array<int, 3>;

Color colorOf(const BaseColorPickEntity &entity) {
    const unsigned char *id = entity.getUniqueColorID();
    return {id[0], id[1], id[2]};
}

}  // namespace

TEST(ColorPickColors, FollowTheGeneratorFromEveryReset) {
    for (int round = 0; round < 2; ++round) {
        // The reset has to come before the entities, since they take their colours on
        // construction. The array lives inside the loop body, so its colours are returned before
        // the next round.
        BaseColorPickEntity::resetUniqueColors();
        PickTarget entities[5];
        const Color expected[5] = {{136, 104, 16}, {8, 72, 136}, {248, 0, 216}, {232, 244, 128}, {240, 84, 104}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(colorOf(entities[i]), expected[i]) << "round " << round << " entity " << i;
            EXPECT_EQ(entities[i].getUniqueColorID()[3], 0);
        }
        EXPECT_EQ(entities[0].getColorDescription(), "136.104.16");
        EXPECT_EQ(BaseColorPickEntity::getUsedColorIDListSize(), 5u);
    }
    EXPECT_EQ(BaseColorPickEntity::getUsedColorIDListSize(), 0u);  // each gave its colour back
}

TEST(ColorPickColors, ADestroyedEntityGivesItsColourBack) {
    BaseColorPickEntity::resetUniqueColors();
    PickTarget kept;
    auto gone = std::make_unique<PickTarget>();
    const std::string goneColor = gone->getColorDescription();
    EXPECT_TRUE(BaseColorPickEntity::isColorInUse(goneColor));
    gone.reset();
    EXPECT_FALSE(BaseColorPickEntity::isColorInUse(goneColor));
    EXPECT_TRUE(BaseColorPickEntity::isColorInUse(kept.getColorDescription()));
}

TEST(ColorPickColors, AColourStillInUseAfterTheGeneratorWrapsIsReportedAndKept) {
    BaseColorPickEntity::resetUniqueColors();
    PickTarget first;
    // Colours assigned to this plain buffer belong to no entity, so no destructor gives them back;
    // they stay in the used list until the reset at the end.
    unsigned char color[4] = {0, 0, 0, 0};
    // 64006 colours in all, every one distinct and none black.
    for (int i = 1; i < 64006; ++i) {
        BaseColorPickEntity::assignUniqueColor(color);
        ASSERT_FALSE(color[0] == 0 && color[1] == 0 && color[2] == 0);
    }
    EXPECT_EQ(BaseColorPickEntity::getUsedColorIDListSize(), 64006u);
    // The warning is printed while second is being constructed, so capturing has to begin before
    // that.
    testing::internal::CaptureStdout();
    PickTarget second;
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(colorOf(second), colorOf(first));
    EXPECT_NE(output.find("*WARNING* color [136.104.16] used count: 64006 using_loop: 0 ALREADY in history list!"),
              std::string::npos)
        << output;
    // The repeated colour adds no second entry: first took one, the loop 64005 more, and the total
    // stays at 64006.
    EXPECT_EQ(BaseColorPickEntity::getUsedColorIDListSize(), 64006u);
    BaseColorPickEntity::resetUniqueColors();
}

TEST(ColorPickColors, NeedADestination) {
    try {
        BaseColorPickEntity::assignUniqueColor(nullptr);
        // Reached only if nothing was thrown; the null destination has to be refused before a
        // colour is written through it.
        FAIL();
    } catch (const talvor_runtime_error &error) {
        EXPECT_EQ(std::string(error.what()).rfind("assign_to == NULL", 0), 0u);
    }
}

namespace {

// Holds the driver's function while a replacement is installed. A non-null value also tells
// TearDown that SetUp got far enough to need undoing.
PFNGLMAPBUFFERARBPROC realMapBuffer = nullptr;
int mapCalls = 0;

// GLEW's glMapBufferARB stands for a function pointer variable, which is why it can be replaced.
// GLAPIENTRY gives the replacement the calling convention the pointer's type demands.
void *GLAPIENTRY countingMapBuffer(GLenum target, GLenum access) {
    ++mapCalls;
    return realMapBuffer(target, access);
}

// A driver that cannot map the pixel buffer (out of memory, lost context).
void *GLAPIENTRY failingMapBuffer(GLenum, GLenum) {
    ++mapCalls;
    return nullptr;
}

class ColorPicking : public ZorvanTest::GlWindowFixture {
protected:
    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        // A skip inside the base SetUp returns from that function only. Without this line the GL
        // calls below would run with no window.
        if (IsSkipped()) return;
        realMapBuffer = glMapBufferARB;
        glMapBufferARB = countingMapBuffer;
        mapCalls = 0;
        BaseColorPickEntity::resetUniqueColors();
        BaseColorPickEntity::init(width * height * 4);
        for (auto &entity : entities) entity = std::make_unique<PickTarget>();
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit equals one pixel with the origin at the bottom left, so the numbers given to
        // draw are window pixels.
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        BaseColorPickEntity::beginPicking();
    }
    // The entities and the pixel buffer are released before the base class takes the window down,
    // while the GL context still exists. The real mapping function is put back first so that no
    // replacement outlives the test.
    void TearDown() override {
        if (realMapBuffer != nullptr) {
            BaseColorPickEntity::endPicking();
            glMapBufferARB = realMapBuffer;
            realMapBuffer = nullptr;
            for (auto &entity : entities) entity.reset();
            BaseColorPickEntity::cleanUpPixelBuffer();
        }
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // The upper bounds are exclusive: x from 1 to 4 fills columns 1, 2 and 3.
    void draw(int index, int x0, int y0, int x1, int y1) {
        entities[index]->applyPickColor();
        glRecti(x0, y0, x1, y1);
    }
    // Picked results are positions in this list. The null holds place 2, so entity 3 keeps its
    // number, and entity 2 can be drawn without being reported.
    std::vector<BaseColorPickEntity *> candidates() {
        return {entities[0].get(), entities[1].get(), nullptr, entities[3].get()};
    }
    std::vector<int> pickWholeWindow() { return BaseColorPickEntity::getPickedList(0, 0, width, height, candidates()); }

    std::unique_ptr<PickTarget> entities[4];
};

}  // namespace

TEST_F(ColorPicking, FindsTheEntitiesDrawnUnderTheRectangleFromTheBottomUp) {
    draw(3, 8, 4, 20, 12);    // low
    draw(1, 40, 30, 60, 44);  // high
    draw(2, 0, 20, 64, 24);   // drawn, but not a candidate
    // The order follows the rows and not the indices: entity 3 starts at row 4, entity 1 at row
    // 30.
    EXPECT_EQ(pickWholeWindow(), (std::vector<int>{3, 1}));
    // Only the rectangle counts.
    EXPECT_EQ(BaseColorPickEntity::getPickedList(40, 30, 8, 8, candidates()), (std::vector<int>{1}));
    EXPECT_TRUE(BaseColorPickEntity::getPickedList(0, 36, 16, 12, candidates()).empty());
    // Read through the pixel buffers where the driver has them.
    EXPECT_EQ(PixelBufferWrapper::getIsPBOEnable(), GLEW_ARB_pixel_buffer_object != GL_FALSE);
    if (PixelBufferWrapper::getIsPBOEnable()) {
        // One mapping for each of the three getPickedList calls above.
        EXPECT_EQ(mapCalls, 3);
    }
}

TEST_F(ColorPicking, OnlyBlackGivesNothing) {
    EXPECT_TRUE(pickWholeWindow().empty());
    EXPECT_TRUE(BaseColorPickEntity::getPickedList(0, 0, 0, 0, candidates()).empty());
    EXPECT_TRUE(BaseColorPickEntity::getPickedList(0, 0, width, height, {}).empty());
}

TEST_F(ColorPicking, SamplesEveryFourthPixel) {
    draw(0, 1, 0, 4, 4);  // columns 1..3: between samples
    draw(1, 4, 1, 5, 2);  // a one-pixel dot at (4, 1): row 1 is not sampled
    draw(3, 4, 4, 5, 5);  // a one-pixel dot at (4, 4): sampled
    // From the corner (0, 0) the samples fall on columns and rows 0, 4, 8 and so on. Entity 0 lies
    // between columns 0 and 4, and entity 1 touches row 1 only.
    EXPECT_EQ(pickWholeWindow(), (std::vector<int>{3}));
    // A 3 x 3 rectangle looks at its first pixel only.
    draw(0, 0, 0, 1, 1);
    EXPECT_EQ(BaseColorPickEntity::getPickedList(0, 0, 3, 3, candidates()), (std::vector<int>{0}));
}

TEST_F(ColorPicking, ReadsTheFrameBufferWhenThePixelBufferCannotBeMapped) {
    if (!PixelBufferWrapper::getIsPBOEnable()) GTEST_SKIP() << "no pixel buffers";
    glMapBufferARB = failingMapBuffer;
    draw(1, 8, 8, 24, 24);
    draw(0, 32, 32, 48, 40);
    EXPECT_EQ(pickWholeWindow(), (std::vector<int>{1, 0}));
    // The single failed attempt is followed by a direct read within the same call, so the pick
    // still succeeds.
    EXPECT_EQ(mapCalls, 1);
}

TEST_F(ColorPicking, ReadsTheFrameBufferWithoutThePixelBufferExtension) {
    const GLboolean offered = GLEW_ARB_pixel_buffer_object;
    // GLEW_ARB_pixel_buffer_object reads this variable, so clearing it makes the extension look
    // absent. It is global, hence the restoring right after init.
    __GLEW_ARB_pixel_buffer_object = GL_FALSE;
    BaseColorPickEntity::init(width * height * 4 + 4);  // a new size makes a new reader
    __GLEW_ARB_pixel_buffer_object = offered;
    EXPECT_FALSE(PixelBufferWrapper::getIsPBOEnable());
    draw(3, 0, 0, 64, 48);
    EXPECT_EQ(pickWholeWindow(), (std::vector<int>{3}));
    EXPECT_EQ(mapCalls, 0);
}

TEST_F(ColorPicking, ARectangleLargerThanThePixelBuffersIsReadStraight) {
    if (!PixelBufferWrapper::getIsPBOEnable()) GTEST_SKIP() << "no pixel buffers";
    // Room for 16 x 16 pixels, 1024 bytes. The entity is drawn from column 50 and row 40 on, far
    // outside that, so a read cut to the buffer's size would miss it.
    BaseColorPickEntity::init(16 * 16 * 4);
    draw(0, 50, 40, 64, 48);
    EXPECT_EQ(pickWholeWindow(), (std::vector<int>{0}));
    // Mapping is not even tried when the rectangle does not fit.
    EXPECT_EQ(mapCalls, 0);
}
