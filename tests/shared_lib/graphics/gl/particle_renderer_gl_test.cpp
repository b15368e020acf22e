#include "graphics/gl/particle_renderer_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "../model_test_tools.h"
#include "graphics/game_particle_system.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/model_renderer.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_system.h"

using namespace Shared::Graphics;
using namespace Shared::Graphics::Gl;

namespace {

using Rgb = std::array<int, 3>;
using Batch = std::pair<GLenum, int>;

const double pi = 3.14159265358979323846;

// A system whose live particles the test places by hand.
class HandPlacedSystem : public ParticleSystem {
public:
    // The pool size is also the limit for add, which takes a new slot on each call.
    explicit HandPlacedSystem(int poolSize) : ParticleSystem(poolSize) {}
    int getParticleSystemType() const override { return pstFire; }

    // Takes the slot just past the live ones and raises the live count, so live particles stay
    // packed at the front. Call it at most poolSize times. lastPos starts equal to pos, which
    // gives a streak no length until the caller moves one end through the returned reference.
    Particle &add(const Vec3f &pos, float size, const Vec4f &color) {
        Particle &particle = particles[aliveParticleCount++];
        particle.pos = pos;
        particle.lastPos = pos;
        particle.size = size;
        particle.color = color;
        particle.energy = 10;
        return particle;
    }
    // Reaches a slot whether or not it is live and leaves the live count alone, so a test can
    // prepare a dead particle.
    Particle &record(int index) { return particles[index]; }
};

class HandPlacedGameSystem : public GameParticleSystem {
public:
    // No particles are added to this system; its tests look at the model, its transform and the
    // tween.
    HandPlacedGameSystem() : GameParticleSystem(4) {}
    int getParticleSystemType() const override { return pstUnit; }
    // Only a saved game can hold a tween outside [0, 1].
    void setRawTween(float value) { tween = value; }
};

// A system of streaks, as rain draws its drops.
class HandPlacedStreaks : public HandPlacedSystem {
public:
    explicit HandPlacedStreaks(int poolSize) : HandPlacedSystem(poolSize) {}
    // This override is how a manager pass gets to the line path: the pass ends up here for streaks
    // mixed in among quad systems.
    void render(ParticleRenderer *particleRenderer, ModelRenderer *) const override {
        particleRenderer->renderSystemLine(this);
    }
};

// Counts the batches that reach the driver.
class BatchRecordingRenderer : public ParticleRendererGl {
public:
    // Batches in the order drawn. The log only grows, so a test that draws several cases with one
    // renderer clears it before each.
    std::vector<Batch> batches;

protected:
    // Logs first, then forwards, so the same run can be checked by batch and by pixel. Batches of
    // zero vertices are logged too, and some tests expect them.
    void drawBatch(GLenum mode, int vertexCount) override {
        batches.emplace_back(mode, vertexCount);
        ParticleRendererGl::drawBatch(mode, vertexCount);
    }
};

// Notes what renderModel asks of the model renderer and the matrix it draws with.
class RecordingModelRenderer : public ModelRenderer {
public:
    void begin(bool normals, bool textures, bool colors, bool picking, MeshCallback *callback) override {
        // Same order as the parameters: normals, textures, colors, picking.
        beginArguments = {normals, textures, colors, picking};
        beganWithCallback = callback != nullptr;
    }
    void end() override { ++ends; }
    // Reads the matrix and the enable flags during the call, because renderModel has put them back
    // by the time it returns and a later look would show nothing.
    void render(Model *model, int) override {
        rendered = model;
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
        lightingOn = glIsEnabled(GL_LIGHTING);
        texturingOn = glIsEnabled(GL_TEXTURE_2D);
    }
    void renderNormals(Model *) override {}

    // Along with the fields below it starts in a "nothing happened" state; assigning a new
    // RecordingModelRenderer returns to it between cases.
    std::array<bool, 4> beginArguments{};
    bool beganWithCallback = false;
    int ends = 0;
    Model *rendered = nullptr;
    std::array<float, 16> modelview{};
    bool lightingOn = false, texturingOn = false;
};

const Vec4f red(1, 0, 0, 1);

class ParticleRendererGlTest : public ZorvanTest::GlWindowFixture {
protected:
    void SetUp() override {
        // The base set-up goes first, since the GL calls after it need a current context.
        ZorvanTest::GlWindowFixture::SetUp();
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the lower left, so pixel (x, y) has its centre
        // at (x + 0.5, y + 0.5). The depth range of 100 either way keeps rotated scenes around z 0
        // from being clipped.
        glOrtho(0, width, 0, height, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Dithering could shift colours by a step, and several checks allow no tolerance at all.
        glDisable(GL_DITHER);
        clear(0, 0, 0);
    }

    // Clears depth as well, so that nothing drawn by an earlier case can hide a later one at the
    // same depth.
    static void clear(float r, float g, float b) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    static Rgb pixel(int x, int y) {
        unsigned char rgb[3] = {0, 0, 0};
        // A one-pixel RGB row is three bytes; with alignment 1 it needs no padding to fit the
        // array.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    static void expectNear(const Rgb &actual, const Rgb &expected, int tolerance) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << "component " << c;
    }

    // Returns source and destination factor as a pair, so a test can compare both in one
    // expectation.
    static std::pair<GLint, GLint> blendFunction() {
        GLint source = 0, destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        return {source, destination};
    }

    BatchRecordingRenderer renderer;
    RecordingModelRenderer modelRenderer;
};

// glRotate's matrix (column-major) from Rodrigues' formula.
std::array<double, 16> rotation(double degrees, double ax, double ay, double az) {
    // The axis may have any length except zero, as with glRotate; it is normalised here.
    const double length = std::sqrt(ax * ax + ay * ay + az * az);
    const double x = ax / length, y = ay / length, z = az / length;
    const double c = std::cos(degrees * pi / 180), s = std::sin(degrees * pi / 180), t = 1 - c;
    const double rows[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                               {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                               {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    // Starts at zero, so the fourth row and column need only the 1 in the corner.
    std::array<double, 16> m{};
    // Turns the readable row layout into GL's column-major order: the entry in row 0, column 2
    // lands in m[8].
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) m[col * 4 + row] = rows[row][col];
    m[15] = 1;
    return m;
}

std::array<double, 16> translation(double x, double y, double z) {
    std::array<double, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    // In column-major order the offset is the fourth column, elements 12 to 14.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// Column-major product a * b. A point is transformed by b first and then by a, so a product reads
// in the same order as the GL calls that would build it.
std::array<double, 16> operator*(const std::array<double, 16> &a, const std::array<double, 16> &b) {
    std::array<double, 16> m{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) m[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return m;
}

}  // namespace

TEST_F(ParticleRendererGlTest, QuadsFaceTheCameraWhateverItsRotation) {
    struct Case {
        // The angle and axis go straight to glRotatef. The same pixels are expected for each case,
        // because a quad that faces the camera looks the same under any rotation.
        const char *name;
        double degrees, ax, ay, az;
    } cases[] = {{"none", 0, 0, 0, 1}, {"about y", 60, 0, 1, 0}, {"about z", 30, 0, 0, 1}, {"oblique", 50, 1, 2, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear(0, 0, 0);
        // The particle sits at the world origin, which the camera shows at (32, 24).
        glLoadIdentity();
        glTranslatef(32, 24, 0);
        glRotatef(float(c.degrees), float(c.ax), float(c.ay), float(c.az));
        ParticleManager manager;
        auto *system = new HandPlacedSystem(4);
        system->setBlendMode(ParticleSystem::bmBlack);
        // Size 10 is the full edge: the quad covers x 27 to 37 and y 19 to 29 around (32, 24). The
        // lit points below lie just inside its corners and the dark ones beyond each edge.
        system->add(Vec3f(0, 0, 0), 10, red);
        manager.manage(system);
        // Through the manager, so back faces are culled: a quad wound the wrong
        // way or turned away from the camera would not show.
        renderer.renderManager(&manager, &modelRenderer);
        glFinish();
        const Rgb lit = {255, 0, 0}, dark = {0, 0, 0};
        for (const auto &xy : {std::make_pair(32, 24), std::make_pair(28, 20), std::make_pair(36, 28),
                               std::make_pair(28, 28), std::make_pair(36, 20)})
            expectNear(pixel(xy.first, xy.second), lit, 1);
        for (const auto &xy : {std::make_pair(25, 24), std::make_pair(39, 24), std::make_pair(32, 17),
                               std::make_pair(32, 31)})
            expectNear(pixel(xy.first, xy.second), dark, 1);
    }
}

TEST_F(ParticleRendererGlTest, QuadsGoOutInBatchesOf1024Vertices) {
    struct Case {
        // Four vertices a quad make 256 quads fill a batch. A full batch goes out at once and the
        // remainder follows even when empty, so 256 particles give 1024 and then 0, while 600 give
        // 2400 = 1024 + 1024 + 352.
        int particles;
        std::vector<Batch> batches;
    } cases[] = {
        {0, {{GL_QUADS, 0}}},
        {1, {{GL_QUADS, 4}}},
        {256, {{GL_QUADS, 1024}, {GL_QUADS, 0}}},
        {257, {{GL_QUADS, 1024}, {GL_QUADS, 4}}},
        {600, {{GL_QUADS, 1024}, {GL_QUADS, 1024}, {GL_QUADS, 352}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.particles << " particles");
        clear(0, 0, 0);
        renderer.batches.clear();
        HandPlacedSystem system(c.particles);
        system.setBlendMode(ParticleSystem::bmBlack);
        // One pixel each on a grid of three; the last one stands out in green.
        for (int i = 0; i < c.particles; ++i) {
            const Vec4f color = i == c.particles - 1 ? Vec4f(0, 1, 0, 1) : red;
            // Size 1 centred on 1.5 covers exactly pixel 1, and the step of 3 leaves two dark
            // pixels between neighbours. A row holds 21 and rows wrap after 16, so the 600 case
            // overlaps itself; pixels are checked only for 257, which needs 13 rows.
            system.add(Vec3f(1.5f + 3 * (i % 21), 1.5f + 3 * ((i / 21) % 16), 0), 1, color);
        }
        renderer.renderSystem(&system);
        EXPECT_EQ(renderer.batches, c.batches);
        if (c.particles == 257) {
            glFinish();
            for (int i = 0; i < 257; ++i) {
                // Particle 256 is the one that falls into the second batch. Finding it green in
                // its own place shows that the refilled arrays hold the new data and not the start
                // of the first batch.
                const Rgb expected = i == 256 ? Rgb{0, 255, 0} : Rgb{255, 0, 0};
                expectNear(pixel(1 + 3 * (i % 21), 1 + 3 * (i / 21)), expected, 1);
            }
            // Pixel 2 lies in the gap beside the first particle.
            expectNear(pixel(2, 1), {0, 0, 0}, 0);
        }
    }
}

TEST_F(ParticleRendererGlTest, BlendModeChoosesAddingOrMixing) {
    struct Case {
        int blendMode;
        std::pair<GLint, GLint> function;
        // Adding gives 0.5 * 0.5 + 0.25 = 0.5, or 128. Mixing gives 0.25 + 0.25 * 0.5 = 0.375, or
        // 96. The caller's own factors multiply the two colours: 0.25 * 0.5 = 0.125, or 32.
        int grey;  // of a half-transparent 50% grey over a 25% grey background
    } cases[] = {
        {ParticleSystem::bmNormal, {GL_SRC_ALPHA, GL_ONE}, 128},
        {ParticleSystem::bmBlack, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, 96},
        {7, {GL_ZERO, GL_SRC_COLOR}, 32},  // keeps what the caller set
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "blend mode " << c.blendMode);
        clear(0.25f, 0.25f, 0.25f);
        glEnable(GL_BLEND);
        // A pair that neither known mode uses, so the test can tell factors that were left alone
        // from factors that were set.
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        HandPlacedSystem system(1);
        system.setBlendMode(c.blendMode);
        system.add(Vec3f(32, 24, 0), 8, Vec4f(0.5f, 0.5f, 0.5f, 0.5f));
        renderer.renderSystem(&system);
        EXPECT_EQ(blendFunction(), c.function);
        glFinish();
        expectNear(pixel(32, 24), {c.grey, c.grey, c.grey}, 2);
        glDisable(GL_BLEND);
    }
}

TEST_F(ParticleRendererGlTest, TheSystemTextureIsBoundWithFixedCornerCoordinates) {
    // Texel rows go up the screen: row 0 is the bottom of the quad.
    const unsigned char texels[2][2][4] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                          {{0, 0, 255, 255}, {255, 255, 255, 255}}};
    Texture2DGl texture;
    texture.getPixmap()->init(2, 2, 4);
    std::memcpy(texture.getPixmap()->getPixels(), texels, sizeof(texels));
    texture.setMipmap(false);
    texture.init();
    // Filter settings belong to the bound texture, so it has to be bound before they are changed.
    // With nearest filtering each quarter of the quad shows one pure texel.
    glBindTexture(GL_TEXTURE_2D, texture.getHandle());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Modulating multiplies texel and particle colour, so the white particle below shows the
    // texels unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    HandPlacedSystem textured(1);
    textured.setBlendMode(ParticleSystem::bmBlack);
    textured.setTexture(&texture);
    // Covers x 24 to 40 and y 16 to 32, so the four texels meet at (32, 24) and each sample below
    // lies well inside its quarter.
    textured.add(Vec3f(32, 24, 0), 16, Vec4f(1, 1, 1, 1));
    renderer.renderSystem(&textured);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture.getHandle());
    glFinish();
    expectNear(pixel(27, 19), {255, 0, 0}, 1);      // lower left
    expectNear(pixel(36, 19), {0, 255, 0}, 1);      // lower right
    expectNear(pixel(27, 28), {0, 0, 255}, 1);      // upper left
    expectNear(pixel(36, 28), {255, 255, 255}, 1);  // upper right

    clear(0, 0, 0);
    HandPlacedSystem plain(1);
    plain.setBlendMode(ParticleSystem::bmBlack);
    // Yellow tells a leftover texture apart: multiplied by the red lower left texel it would come
    // out red, not yellow.
    plain.add(Vec3f(32, 24, 0), 16, Vec4f(1, 1, 0, 1));
    renderer.renderSystem(&plain);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    glFinish();
    expectNear(pixel(27, 19), {255, 255, 0}, 1);
}

TEST_F(ParticleRendererGlTest, LineSystemsWithoutParticlesDrawOnlyWhenPaused) {
    struct Case {
        int state;
        bool drawn;
    } cases[] = {{ParticleSystem::sPlay, false}, {ParticleSystem::sFade, false}, {ParticleSystem::sPause, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        for (bool alphaTail : {false, true}) {
            renderer.batches.clear();
            // Width, texturing and blend factors start at values that a drawing call would change,
            // so an early return shows as all three untouched.
            glLineWidth(1);
            glEnable(GL_TEXTURE_2D);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            HandPlacedSystem system(3);
            system.setBlendMode(ParticleSystem::bmNormal);
            system.setState(c.state);
            system.record(0).size = 4;  // dead, yet it gives the width
            alphaTail ? renderer.renderSystemLineAlpha(&system) : renderer.renderSystemLine(&system);
            GLfloat lineWidth = 0;
            glGetFloatv(GL_LINE_WIDTH, &lineWidth);
            if (c.drawn) {
                // A paused system without live particles still sets up its state and sends one
                // empty batch.
                EXPECT_EQ(renderer.batches, std::vector<Batch>({{GL_LINES, 0}}));
                EXPECT_EQ(lineWidth, 4.0f);
                EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
                EXPECT_EQ(blendFunction(), std::make_pair(GLint(GL_SRC_ALPHA), GLint(GL_ONE)));
            } else {
                EXPECT_TRUE(renderer.batches.empty());
                EXPECT_EQ(lineWidth, 1.0f);
                EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
                EXPECT_EQ(blendFunction(), std::make_pair(GLint(GL_ZERO), GLint(GL_SRC_COLOR)));
            }
        }
    }
    // Undoes the glEnable from the loop, whose last cases may leave texturing on.
    glDisable(GL_TEXTURE_2D);
}

TEST_F(ParticleRendererGlTest, StreaksRunFromPositionToLastPosition) {
    for (bool alphaTail : {false, true}) {
        SCOPED_TRACE(alphaTail ? "transparent tail" : "one colour");
        clear(0, 0, 0);
        glEnable(GL_BLEND);
        HandPlacedSystem system(1);
        system.setBlendMode(ParticleSystem::bmBlack);
        Particle &particle = system.add(Vec3f(54.5f, 24.5f, 0), 3, Vec4f(1, 1, 0, 1));
        // The streak runs leftwards from the head at x 54.5 to the tail at 10.5, 44 pixels long,
        // through the centres of row 24.
        particle.lastPos = Vec3f(10.5f, 24.5f, 0);
        alphaTail ? renderer.renderSystemLineAlpha(&system) : renderer.renderSystemLine(&system);
        glFinish();
        const Rgb head = pixel(53, 24), middle = pixel(32, 24), tail = pixel(12, 24);
        EXPECT_GT(head[0], 240);
        EXPECT_EQ(head[2], 0);
        if (alphaTail) {
            // With a transparent tail, alpha falls evenly along the streak. The centre of pixel 32
            // is 22 of 44 pixels from the tail, so half the colour is left: 128. Pixel 12 keeps
            // 2/44, about 12.
            EXPECT_NEAR(middle[0], 128, 8);
            EXPECT_LT(tail[0], 20);
        } else {
            EXPECT_EQ(middle, (Rgb{255, 255, 0}));
            EXPECT_EQ(tail, (Rgb{255, 255, 0}));
        }
        // Width 3 covers rows 23 to 25, so row 27 is dark and row 23 matches the middle.
        expectNear(pixel(32, 24 + 3), {0, 0, 0}, 0);  // three wide, no wider
        expectNear(pixel(32, 23), middle, 1);
        glDisable(GL_BLEND);
    }

    renderer.batches.clear();
    HandPlacedSystem many(513);
    // Two vertices a streak make 1026, two more than a batch holds. Only the counts matter here,
    // so the streaks may have no length.
    for (int i = 0; i < 513; ++i) many.add(Vec3f(1, 1, 0), 1, red);
    renderer.renderSystemLine(&many);
    EXPECT_EQ(renderer.batches, std::vector<Batch>({{GL_LINES, 1024}, {GL_LINES, 2}}));
}

TEST_F(ParticleRendererGlTest, ManagerDrawsVisibleSystemsAndRestoresState) {
    // Known starting values, so that the checks after the pass can tell restored state from state
    // left behind.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_ONE, GL_ZERO);
    ParticleManager manager;
    auto *shown = new HandPlacedSystem(1);
    shown->setBlendMode(ParticleSystem::bmBlack);
    shown->add(Vec3f(16, 24, 0), 8, red);
    auto *hidden = new HandPlacedSystem(1);
    hidden->setBlendMode(ParticleSystem::bmBlack);
    hidden->add(Vec3f(48, 24, 0), 8, Vec4f(0, 1, 0, 1));
    hidden->setVisible(false);
    manager.manage(shown);
    manager.manage(hidden);
    renderer.renderManager(&manager, &modelRenderer);
    glFinish();
    expectNear(pixel(16, 24), {255, 0, 0}, 1);
    expectNear(pixel(48, 24), {0, 0, 0}, 0);

    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    // The blend factors do not return to the GL_ONE, GL_ZERO set above; after this pass they are
    // those of ordinary alpha mixing.
    EXPECT_EQ(blendFunction(), std::make_pair(GLint(GL_SRC_ALPHA), GLint(GL_ONE_MINUS_SRC_ALPHA)));
}

TEST_F(ParticleRendererGlTest, AManagerPassDrawsRunsOfOneTextureAndBlendingTogether) {
    const unsigned char blue[4] = {0, 0, 255, 255};
    Texture2DGl texture;
    texture.getPixmap()->init(1, 1, 4);
    std::memcpy(texture.getPixmap()->getPixels(), blue, sizeof(blue));
    texture.setMipmap(false);
    texture.init();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    ParticleManager manager;
    // A negative x asks for a system without particles. Image may be null for a plain quad.
    auto quads = [&](int blendMode, const Vec3f &at, const Vec4f &color, Texture *image) {
        auto *system = new HandPlacedSystem(1);
        system->setBlendMode(blendMode);
        system->setTexture(image);
        if (at.x >= 0) system->add(at, 6, color);
        manager.manage(system);
    };
    quads(ParticleSystem::bmBlack, Vec3f(8, 24, 0), red, nullptr);
    quads(ParticleSystem::bmBlack, Vec3f(20, 24, 0), red, nullptr);
    quads(ParticleSystem::bmNormal, Vec3f(-1, 0, 0), red, nullptr);  // empty: draws nothing
    quads(ParticleSystem::bmNormal, Vec3f(32, 24, 0), Vec4f(0, 1, 0, 1), nullptr);
    auto *streaks = new HandPlacedStreaks(1);
    streaks->setBlendMode(ParticleSystem::bmBlack);
    // add returns the particle itself, so its lastPos can be moved in the same statement; the
    // streak then runs from x 40.5 to 60.5.
    streaks->add(Vec3f(40.5f, 8.5f, 0), 1, Vec4f(1, 1, 0, 1)).lastPos = Vec3f(60.5f, 8.5f, 0);
    manager.manage(streaks);
    // After the streaks the quads are textured again.
    quads(ParticleSystem::bmBlack, Vec3f(50, 36, 0), Vec4f(1, 1, 1, 1), &texture);

    renderer.renderManager(&manager, &modelRenderer);
    // The two red systems share texture and blending and merge into 8 vertices. The green one
    // starts a new run because it adds, the streaks break the quads, and the textured quad comes
    // last. The empty system leaves no batch, not even one of zero vertices.
    EXPECT_EQ(renderer.batches,
              std::vector<Batch>({{GL_QUADS, 8}, {GL_QUADS, 4}, {GL_LINES, 2}, {GL_QUADS, 4}}));
    glFinish();
    expectNear(pixel(8, 24), {255, 0, 0}, 1);
    expectNear(pixel(20, 24), {255, 0, 0}, 1);
    expectNear(pixel(32, 24), {0, 255, 0}, 1);
    expectNear(pixel(50, 8), {255, 255, 0}, 1);
    expectNear(pixel(50, 36), {0, 0, 255}, 1);
    // Lies between the red quads, which end at x 11 and begin at x 17: sharing a batch must not
    // join them.
    expectNear(pixel(14, 24), {0, 0, 0}, 0);
}

TEST_F(ParticleRendererGlTest, ModelsStandAtTheSystemAndPointAlongItsDirection) {
    // Uses the same shortened two pi as the expected angles need, not the exact pi of rotation();
    // the tiny difference is carried into the matrices.
    const double degreesPerRadian = 360.0 / 6.283185;
    // The tilt is the angle from straight up, less 90 degrees: 45 - 90 = -45 for a direction
    // halfway up.
    const double diagonalTilt = std::atan2(std::sqrt(0.5), std::sqrt(0.5)) * degreesPerRadian - 90;
    const double quarterTurn = std::atan2(1.0, 0.0) * degreesPerRadian;
    const double halfTurn = std::atan2(0.0, -1.0) * degreesPerRadian;
    // 6.283185 is a little short of two pi, so a level direction leaves a hair of tilt.
    const double levelTilt = quarterTurn - 90;
    const float r = float(std::sqrt(0.5));
    struct Case {
        Vec3f direction;
        // The turn about y acts first and brings the model's +z round to the direction's compass
        // bearing; the tilt then raises it about the level axis (z, 0, -x). For (r, r, 0), +z
        // turns to +x and is lifted 45 degrees. Straight up would make that axis zero, so that
        // case expects no rotation.
        std::array<double, 16> turn;
    } cases[] = {
        {Vec3f(0, 1, 0), translation(0, 0, 0)},  // upright: neither tilt nor turn
        {Vec3f(0, 0, 1), rotation(levelTilt, 1, 0, 0)},
        {Vec3f(1, 0, 0), rotation(levelTilt, 0, 0, -1) * rotation(quarterTurn, 0, 1, 0)},
        {Vec3f(r, r, 0), rotation(diagonalTilt, 0, 0, -r) * rotation(quarterTurn, 0, 1, 0)},
        {Vec3f(0, r, -r), rotation(diagonalTilt, -r, 0, 0) * rotation(halfTurn, 0, 1, 0)},
    };
    ZorvanTest::PlainModel model;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction.getString());
        // A fresh recorder, since ends and rendered would otherwise carry over from the previous
        // direction.
        modelRenderer = RecordingModelRenderer();
        glLoadIdentity();
        HandPlacedGameSystem system;
        system.setModel(&model);
        system.setPos(Vec3f(3, -2, 5));
        system.setDirection(c.direction);
        renderer.renderModel(&system, &modelRenderer);

        EXPECT_EQ(modelRenderer.rendered, &model);
        EXPECT_EQ(modelRenderer.beginArguments, (std::array<bool, 4>{true, true, false, false}));
        EXPECT_FALSE(modelRenderer.beganWithCallback);
        EXPECT_EQ(modelRenderer.ends, 1);
        EXPECT_TRUE(modelRenderer.lightingOn);
        EXPECT_TRUE(modelRenderer.texturingOn);
        // The modelview was the identity before the call, so the recorded matrix is renderModel's
        // own: first the turn, then the move to the system's position.
        const std::array<double, 16> expected = translation(3, -2, 5) * c.turn;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(modelRenderer.modelview[i], expected[i], 1e-5) << i;

        float after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // Indices 0, 5, 10 and 15 are the diagonal. Exact comparison works because popping brings
        // back the stored identity instead of computing an inverse.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], (i % 5 == 0) ? 1.0f : 0.0f) << "matrix popped";
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }

    modelRenderer = RecordingModelRenderer();
    HandPlacedGameSystem withoutModel;
    renderer.renderModel(&withoutModel, &modelRenderer);
    // Without a model nothing is rendered, and end is not called either.
    EXPECT_EQ(modelRenderer.rendered, nullptr);
    EXPECT_EQ(modelRenderer.ends, 0);
}

TEST_F(ParticleRendererGlTest, TweenOutsideTheCycleIsReportedAndDrawnAtItsEnd) {
    // Two key frames whose vertex 0 moves from x 0 to x 10: the blend shows the tween.
    ZorvanTest::PlainModel model;
    Mesh &mesh = *model.resetMeshes(1);
    // Two frames of three vertices are stored one after the other, so index 3 is vertex 0 of the
    // second frame.
    mesh.setCounts(2, 3, 3);
    mesh.initMemory();
    mesh.getVertices()[3] = Vec3f(10, 0, 0);
    mesh.buildInterpolationData();
    struct Case {
        float tween;
        bool reported;
        // Expected x is 10 times the tween after limiting it to [0, 1]: 0.25 gives 2.5 and 1.5
        // gives 10. Exactly 1 is still in range and is not reported. NaN is neither below 0 nor
        // above 1, yet it has to be reported and drawn as 0.
        float x;
    } cases[] = {{0.25f, false, 2.5f}, {1.5f, true, 10.0f}, {-0.5f, true, 0.0f}, {1.0f, false, 10.0f},
                 {std::nanf(""), true, 0.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tween " << c.tween);
        HandPlacedGameSystem system;
        system.setModel(&model);
        system.setRawTween(c.tween);
        // Capture covers just the one call, so the text searched below can only come from it.
        testing::internal::CaptureStdout();
        renderer.renderModel(&system, &modelRenderer);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("ERROR setting tween to [") != std::string::npos, c.reported) << printed;
        if (c.reported) {
            EXPECT_NE(printed.find("Shared::Graphics::Gl::ParticleRendererGl::renderModel Line: "), std::string::npos);
        }
        // The recording renderer does not touch the mesh, so the blended vertex read here was
        // computed by renderModel before it handed the model over.
        EXPECT_FLOAT_EQ(mesh.getInterpolationData()->getVertices()[0].x, c.x);
    }
}
