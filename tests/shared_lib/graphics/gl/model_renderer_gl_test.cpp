// Models drawn by the OpenGL model renderer into a small window, checked by
// reading the frame back (runs under Xvfb; skips without a display).
#include "graphics/gl/model_renderer_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "../model_test_tools.h"
#include "graphics/base_color_pick_entity.h"
#include "graphics/gl/model_gl.h"
#include "graphics/gl/opengl.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "graphics/mesh_placement.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture_manager.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using namespace Shared::Graphics::Gl;
using Shared::Platform::talvor_runtime_error;
using ZorvanTest::PlainModel;

namespace {

using Rgb = std::array<int, 3>;
using Rgba = std::array<uint8_t, 4>;

const Rgb black = {0, 0, 0};

// A rectangle in the window's coordinates, which run from -1 to 1 both ways.
struct Rect {
    float x0, y0, x1, y1;
};

// A quad with one rectangle per key frame, texture coordinates (0, 0) at the
// lower left to (1, 1) at the upper right, and normals facing the viewer.
// Clockwise quads show their back to the viewer.
void makeQuad(Mesh &mesh, const std::vector<Rect> &frames, bool clockwise = false) {
    // Four corners per frame, but only six indices in all: the two triangles are shared by the key
    // frames.
    mesh.setCounts(static_cast<uint32_t>(frames.size()), 4, 6);
    mesh.initMemory();
    for (size_t f = 0; f < frames.size(); ++f) {
        const Rect &r = frames[f];
        const Vec3f corners[4] = {Vec3f(r.x0, r.y0, 0), Vec3f(r.x1, r.y0, 0), Vec3f(r.x1, r.y1, 0),
                                  Vec3f(r.x0, r.y1, 0)};
        for (int j = 0; j < 4; ++j) {
            // Vertices are stored frame after frame, so corner 2 of frame 1 is at 1 * 4 + 2 = 6.
            // Texture coordinates have no such offset, as all frames use the same four.
            mesh.getVertices()[f * 4 + j] = corners[j];
            mesh.getNormals()[f * 4 + j] = Vec3f(0, 0, 1);
        }
    }
    const Vec2f coords[4] = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
    const uint32_t counterClockwise[6] = {0, 1, 2, 0, 2, 3};
    // Swapping the last two corners of each triangle turns its winding round while the same area
    // stays covered.
    const uint32_t reversed[6] = {0, 2, 1, 0, 3, 2};
    for (int j = 0; j < 4; ++j) mesh.getTexCoords()[j] = coords[j];
    for (int i = 0; i < 6; ++i) mesh.getIndices()[i] = clockwise ? reversed[i] : counterClockwise[i];
    mesh.setMaterial(Vec3f(1, 1, 1), Vec3f(0, 0, 0), 0.0f, 1.0f);
    mesh.buildInterpolationData();
}

// Replaces the whole material, not just its colour. Channels go from 0..255 to 0..1, so 128
// becomes about 0.502 and reads back as 128 again, give or take the rounding that expectNear
// allows.
void setColor(Mesh &mesh, const Rgb &color) {
    mesh.setMaterial(Vec3f(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f), Vec3f(0, 0, 0), 0.0f, 1.0f);
}

// An 8x8 texture whose left half (s < 0.5) is one colour and right half the
// other; sampled away from the middle, bilinear filtering gives each exactly.
std::unique_ptr<Texture2DGl> makeSplitTexture(const Rgba &left, const Rgba &right) {
    auto texture = std::make_unique<Texture2DGl>();
    Pixmap2D &pixmap = *texture->getPixmap();
    pixmap.init(8, 8, 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Rgba &color = x < 4 ? left : right;
            // Rows of eight pixels with four bytes each: x 4 in row 1 starts at byte 4 * (8 + 4) =
            // 48.
            std::copy(color.begin(), color.end(), pixmap.getPixels() + 4 * (y * 8 + x));
        }
    }
    // Smaller mipmap levels would mix the two halves, and a repeating wrap would blend the right
    // edge into the left. Both settings are made before init, which creates the texture with them.
    texture->setMipmap(false);
    texture->setWrapMode(Texture::clampToEdge);
    texture->init();
    return texture;
}

// Window coordinate of the centre of a pixel column or row.
float columnX(int column, int width) { return -1.0f + 2.0f * (column + 0.5f) / width; }

// What a mesh callback saw of the GL state before each mesh.
struct StateProbe {
    GLboolean lighting;
    GLint blendDestination;
    GLint boundTexture;
};

class ProbeCallback : public MeshCallback {
public:
    // Entry i of probes and entry i of meshes belong to the same call, so the order and the number
    // of meshes drawn can be checked along with the state.
    void execute(const Mesh *mesh) override {
        StateProbe probe{glIsEnabled(GL_LIGHTING), 0, 0};
        glGetIntegerv(GL_BLEND_DST, &probe.blendDestination);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &probe.boundTexture);
        probes.push_back(probe);
        meshes.push_back(mesh);
    }
    std::vector<StateProbe> probes;
    std::vector<const Mesh *> meshes;
};

// The team colour as a game would add it: a second texture unit shows its
// texture wherever the diffuse texture is transparent, and the result is
// opaque.
class TeamColorCallback : public MeshCallback {
public:
    explicit TeamColorCallback(GLuint teamTexture) : teamTexture(teamTexture) {}
    void execute(const Mesh *mesh) override {
        // Counts every mesh, with or without team colour, so the tests can tell how often the
        // renderer called.
        ++calls;
        // Unit 0 holds the diffuse texture and must stay untouched, so all changes below are made
        // on unit 1.
        glActiveTexture(GL_TEXTURE1);
        if (mesh->getCustomColor()) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, teamTexture);
            // The environment colour is the constant that the alpha part of the combiner reads.
            // Its alpha of 1 makes the result opaque where the diffuse texture is clear; blending
            // would otherwise let the background through.
            const GLfloat opaque[4] = {0, 0, 0, 1};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, opaque);
            // Interpolate: previous × its alpha + team × (1 − alpha); alpha 1.
            const GLenum settings[][2] = {
                {GL_TEXTURE_ENV_MODE, GL_COMBINE},  {GL_COMBINE_RGB, GL_INTERPOLATE},
                {GL_SOURCE0_RGB, GL_PREVIOUS},      {GL_OPERAND0_RGB, GL_SRC_COLOR},
                {GL_SOURCE1_RGB, GL_TEXTURE},       {GL_OPERAND1_RGB, GL_SRC_COLOR},
                {GL_SOURCE2_RGB, GL_PREVIOUS},      {GL_OPERAND2_RGB, GL_SRC_ALPHA},
                {GL_COMBINE_ALPHA, GL_REPLACE},     {GL_SOURCE0_ALPHA, GL_CONSTANT},
                {GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
            };
            for (const auto &setting : settings) {
                glTexEnvi(GL_TEXTURE_ENV, setting[0], static_cast<GLint>(setting[1]));
            }
        } else {
            // Without this, a mesh without team colour would still show the texture of a
            // team-coloured mesh drawn before it.
            glDisable(GL_TEXTURE_2D);
        }
        // Back to unit 0: texture calls act on the active unit, so the next diffuse texture would
        // otherwise be bound to unit 1.
        glActiveTexture(GL_TEXTURE0);
    }
    int calls = 0;

private:
    GLuint teamTexture;
};

class PickTarget : public BaseColorPickEntity {
public:
    std::string getPickName() const override { return "model"; }
};

// Makes OpenGL textures for the texture manager while it lives.
class GlTextureFactory : public GraphicsFactory {
public:
    // Installs itself as the factory that a TextureManager asks for its textures. The destructor
    // clears the entry instead of bringing back an earlier one, so two of these must not overlap.
    GlTextureFactory() { GraphicsInterface::getInstance().setFactory(this); }
    ~GlTextureFactory() override { GraphicsInterface::getInstance().setFactory(nullptr); }
    Texture2D *newTexture2D() override { return new Texture2DGl(); }
};

class ModelRendererGlTest : public ZorvanTest::GlWindowFixture {
protected:
    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        if (IsSkipped()) return;
        // Kept as what the driver really offers. Tests switch the support flag to choose a path,
        // and TearDown sets it back from here.
        driverHasBuffers = Gl::isGlExtension("GL_ARB_vertex_buffer_object");
        Gl::setVBOSupported(driverHasBuffers);
        clearWindow(0.0f);
    }
    void TearDown() override {
        Gl::setVBOSupported(driverHasBuffers);
        Shared::Util::headlessMode = false;
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // A view in which the window spans -1 to 1 both ways, cleared to grey.
    void clearWindow(float grey) {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With an identity modelview, vertex coordinates are now window coordinates: x -1 is the
        // left edge and 1 the right, whatever the size in pixels.
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Dithering could change single colour values. Without the depth test, meshes that lie at
        // the same depth simply cover each other in drawing order.
        glDisable(GL_DITHER);
        glDisable(GL_DEPTH_TEST);
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    void readWindow() {
        frame.assign(static_cast<size_t>(width) * height * 4, 0);
        // Rows follow each other without padding, the layout that pixel() computes its offsets
        // for.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    }
    Rgb pixel(int column, int row) const {
        // glReadPixels delivers the bottom row first, so row 0 is the lowest one. The fourth byte,
        // alpha, is left out.
        const uint8_t *p = &frame[(static_cast<size_t>(row) * width + column) * 4];
        return {p[0], p[1], p[2]};
    }
    // The colour at the middle row of each quarter of the window, left to right.
    std::array<Rgb, 4> quarters() const {
        // Samples the middle of each quarter, far from the edges of quads and textures. The column
        // at 3 * width / 8, for example, is three quarters of the way across the left half.
        return {pixel(width / 8, height / 2), pixel(3 * width / 8, height / 2), pixel(5 * width / 8, height / 2),
                pixel(7 * width / 8, height / 2)};
    }

    // Draws the model in one begin/end bracket and reads the window.
    void draw(Model &model, int renderMode = ModelRenderer::rmNormal, MeshCallback *callback = nullptr,
              bool textures = false, bool normals = false) {
        // The fourth argument is the picking mode, off here. The callback may be null, and then
        // nothing is called before a mesh.
        renderer.begin(normals, textures, true, false, callback);
        renderer.render(&model, renderMode);
        renderer.end();
        readWindow();
    }

    ModelRendererGl renderer;
    std::vector<uint8_t> frame;
    bool driverHasBuffers = false;
};

void expectNear(const Rgb &expected, const Rgb &actual, const std::string &where) {
    // Colours pass through floating point and are rounded when stored, so a channel may be off by
    // up to 2.
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(expected[c], actual[c], 2) << where << " channel " << c;
    }
}

}  // namespace

TEST_F(ModelRendererGlTest, AnimatedTexturedModelShowsTeamColourWhereTheTextureIsClear) {
    const Rgb diffuse = {30, 60, 200};
    const Rgb teamLeft = {200, 40, 90}, teamRight = {250, 180, 20};
    // The right half is green but fully transparent. Green in the window would mean that the clear
    // part of the texture was shown instead of the team colour.
    auto texture = makeSplitTexture({30, 60, 200, 255}, {0, 255, 0, 0});
    auto team = makeSplitTexture({200, 40, 90, 255}, {250, 180, 20, 255});
    PlainModel model;
    Mesh &mesh = *model.resetMeshes(1);
    makeQuad(mesh, {{-1, -1, 0, 1}, {0, -1, 1, 1}});
    // The flags are, in order: two-sided, team colour, left out of selection, glow.
    mesh.setFlags(false, true, false, false);
    mesh.setTexture(0, texture.get());
    TeamColorCallback callback(team->getHandle());

    // Two frames, not looping: t 0 is the left half of the window, t 1 the
    // right half and t 0.5 the middle. The team texture is sampled with the
    // mesh's coordinates only when they are duplicated to its unit; otherwise
    // unit 1 keeps the coordinate (0, 0), its left colour.
    struct Case {
        float t;
        bool duplicate;
        std::array<Rgb, 4> expected;
    } cases[] = {
        {0.0f, true, {diffuse, teamRight, black, black}},
        {1.0f, true, {black, black, diffuse, teamRight}},
        {0.5f, true, {black, diffuse, teamRight, black}},
        {1.0f, false, {black, black, diffuse, teamLeft}},
    };
    for (const Case &c : cases) {
        clearWindow(0.0f);
        // The pose is set before drawing. At t 0.5 the quad runs from x -0.5 to 0.5, so the second
        // quarter of the window samples s 0.25, the diffuse half, and the third s 0.75, the clear
        // half, where the team's right colour shows.
        model.updateInterpolationData(c.t, false);
        renderer.setDuplicateTexCoords(c.duplicate);
        glEnable(GL_TEXTURE_2D);
        draw(model, ModelRenderer::rmNormal, &callback, true);
        glDisable(GL_TEXTURE_2D);
        const std::array<Rgb, 4> seen = quarters();
        for (int q = 0; q < 4; ++q) {
            expectNear(c.expected[q], seen[q],
                       "t " + std::to_string(c.t) + " duplicate " + std::to_string(c.duplicate) + " quarter " +
                           std::to_string(q));
        }
    }
    // One call per mesh and draw: four cases with one mesh each.
    EXPECT_EQ(4, callback.calls);
}

TEST_F(ModelRendererGlTest, OnlyTwoSidedMeshesShowTheirBack) {
    const Rgb color = {255, 128, 64};
    // Counter-clockwise is the front in GL by default. The one invisible case is therefore a
    // clockwise quad that is not two-sided and gets culled.
    struct Case {
        bool twoSided;
        bool clockwise;
        bool visible;
    } cases[] = {{false, false, true}, {false, true, false}, {true, true, true}, {true, false, true}};
    for (const Case &c : cases) {
        clearWindow(0.0f);
        PlainModel model;
        Mesh &mesh = *model.resetMeshes(1);
        makeQuad(mesh, {{-1, -1, 1, 1}}, c.clockwise);
        mesh.setFlags(c.twoSided, false, false, false);
        setColor(mesh, color);
        draw(model);
        expectNear(c.visible ? color : black, pixel(width / 2, height / 2),
                   "two-sided " + std::to_string(c.twoSided) + " clockwise " + std::to_string(c.clockwise));
    }
}

TEST_F(ModelRendererGlTest, BufferObjectsDrawTheSameLitTexturedImage) {
    if (!driverHasBuffers) GTEST_SKIP() << "no vertex buffer objects";
    auto texture = makeSplitTexture({250, 200, 40, 255}, {40, 120, 230, 255});
    PlainModel model;
    Mesh *meshes = model.resetMeshes(2);
    makeQuad(meshes[0], {{-1, -1, 0.5f, 1}});
    // Normals that differ per corner, so that the image depends on them.
    const Vec3f normals[4] = {Vec3f(0, 0, 1), Vec3f(1, 0, 1), Vec3f(0, 1, 1), Vec3f(-1, -1, 0.5f)};
    for (int j = 0; j < 4; ++j) meshes[0].getNormals()[j] = normals[j];
    meshes[0].setTexture(0, texture.get());
    // Two frames make this mesh animated, so even the pass with buffer objects has to draw it from
    // client arrays, right after a mesh that used buffers.
    makeQuad(meshes[1], {{0.5f, -1, 1, 1}, {0.5f, 0, 1, 1}});

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat fromViewer[4] = {0, 0, 1, 0};
    // A fourth component of 0 makes this a direction, not a place: the light comes from the
    // viewer.
    glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
    // The material stays the default one: the driver need not track colours
    // into it across the renderer's attribute pushes.
    glEnable(GL_TEXTURE_2D);
    std::vector<uint8_t> images[2];
    // Client arrays have to come first. The pass with buffer objects frees the arrays of the
    // single-frame mesh, so the other order would leave nothing to draw from client memory.
    for (bool buffers : {false, true}) {
        Gl::setVBOSupported(buffers);
        clearWindow(0.0f);
        draw(model, ModelRenderer::rmNormal, nullptr, true, true);
        images[buffers] = frame;
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    EXPECT_TRUE(images[0] == images[1]) << "client arrays and buffer objects drew different images";
    // Two blank images would be equal as well, so this check and the next make sure that the last
    // image really varies with the texture and the normals.
    EXPECT_NE(pixel(4, height / 2), pixel(20, height / 2)) << "the image shows the texture";
    EXPECT_NE(pixel(4, 4), pixel(4, height - 4)) << "the image shows the normals";
    EXPECT_TRUE(meshes[0].getHasBuiltVBOs());
    EXPECT_EQ(nullptr, meshes[0].getVertices());
    EXPECT_FALSE(meshes[1].getHasBuiltVBOs()) << "animated meshes stay in client memory";
}

TEST_F(ModelRendererGlTest, SelectionLeavesOutNoSelectMeshes) {
    const Rgb red = {255, 0, 0}, green = {0, 255, 0};
    PlainModel model;
    Mesh *meshes = model.resetMeshes(2);
    makeQuad(meshes[0], {{-1, -1, 0, 1}});
    // Only the left mesh is kept out of selection. The right one is green in all cases and shows
    // that the draw itself took place.
    meshes[0].setFlags(false, false, true, false);
    setColor(meshes[0], red);
    makeQuad(meshes[1], {{0, -1, 1, 1}});
    setColor(meshes[1], green);
    // Only rmSelection leaves the flagged mesh out. Mode 2 is neither of the two named modes here
    // and still draws both meshes.
    struct Case {
        int renderMode;
        Rgb left;
    } cases[] = {{ModelRenderer::rmNormal, red}, {ModelRenderer::rmSelection, black}, {2, red}};
    for (const Case &c : cases) {
        clearWindow(0.0f);
        draw(model, c.renderMode);
        expectNear(c.left, pixel(width / 4, height / 2), "mode " + std::to_string(c.renderMode));
        expectNear(green, pixel(3 * width / 4, height / 2), "mode " + std::to_string(c.renderMode));
    }
}

TEST_F(ModelRendererGlTest, GlowAddsLightAndGivesBackLightingAndBlending) {
    // A glowing mesh over the whole window, then a small plain one in a corner
    // whose callback shows the state the glow left behind.
    PlainModel model;
    Mesh *meshes = model.resetMeshes(2);
    makeQuad(meshes[0], {{-1, -1, 1, 1}});
    // Two-sided and glowing.
    meshes[0].setFlags(true, false, false, true);
    setColor(meshes[0], {128, 64, 0});
    makeQuad(meshes[1], {{0.9f, 0.9f, 1, 1}});
    // The grey background of 0.25 is about 64 per channel. Adding the glow gives 128 + 64 = 192,
    // 64 + 64 = 128 and 0 + 64 = 64. In mode 2 the mesh is blended as usual, and being opaque it
    // replaces the grey with its own 128, 64, 0.
    struct Case {
        int renderMode;
        bool lighting;
        Rgb centre;
        GLint glowBlend;
    } cases[] = {
        {ModelRenderer::rmNormal, false, {192, 128, 64}, GL_ONE},
        {ModelRenderer::rmNormal, true, {192, 128, 64}, GL_ONE},
        {2, false, {128, 64, 0}, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (const Case &c : cases) {
        const std::string where = "mode " + std::to_string(c.renderMode) + " lighting " + std::to_string(c.lighting);
        clearWindow(0.25f);
        // Lighting is switched on without any light or material set up for it. The centre must
        // have the same colour in both cases, so the glow has to be drawn unlit.
        if (c.lighting) glEnable(GL_LIGHTING);
        ProbeCallback probe;
        draw(model, c.renderMode, &probe);
        // Read after the renderer's end, so this is the state the caller gets back. Lighting is
        // then switched off for the next case.
        EXPECT_EQ(c.lighting, glIsEnabled(GL_LIGHTING) == GL_TRUE) << where;
        glDisable(GL_LIGHTING);
        expectNear(c.centre, pixel(width / 2, height / 2), where);
        ASSERT_EQ(2u, probe.probes.size()) << where;
        // The first probe sees the state the glow is drawn with and the second the state of the
        // plain mesh after it. Lighting and blending must thus be restored between the meshes, not
        // just when the renderer ends.
        EXPECT_FALSE(probe.probes[0].lighting) << where;
        EXPECT_EQ(c.glowBlend, probe.probes[0].blendDestination) << where;
        EXPECT_EQ(c.lighting, probe.probes[1].lighting == GL_TRUE) << where;
        EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, probe.probes[1].blendDestination) << where;
    }
}

TEST_F(ModelRendererGlTest, ColourPickingDrawsOnlyThePickColour) {
    auto texture = makeSplitTexture({30, 60, 200, 255}, {0, 255, 0, 0});
    PlainModel model;
    Mesh *meshes = model.resetMeshes(2);
    // A glowing, textured, team-coloured mesh first: nothing of that may reach
    // the picture, nor change how the plain mesh after it is drawn.
    makeQuad(meshes[0], {{-1, -1, 0, 1}});
    // Team-coloured and glowing.
    meshes[0].setFlags(false, true, false, true);
    meshes[0].setTexture(0, texture.get());
    makeQuad(meshes[1], {{0, -1, 1, 1}});
    setColor(meshes[1], {255, 255, 255});
    PickTarget target;
    const unsigned char *id = target.getUniqueColorID();
    const Rgb pickColor = {id[0], id[1], id[2]};
    ProbeCallback probe;

    glEnable(GL_TEXTURE_2D);
    // Normals, textures and a callback are all asked for together with picking, which has to
    // override them.
    renderer.begin(true, true, true, true, &probe);
    // Applied after begin and before render, so the test fails if drawing a mesh sets a colour of
    // its own. The white material of the second mesh would show that.
    target.applyPickColor();
    renderer.render(&model, ModelRenderer::rmNormal);
    renderer.end();
    glDisable(GL_TEXTURE_2D);
    readWindow();

    // Compared exactly, without the usual tolerance: the colour is an identifier, and a channel
    // that is off by one would stand for something else.
    EXPECT_EQ(pickColor, pixel(width / 4, height / 2));
    EXPECT_EQ(pickColor, pixel(3 * width / 4, height / 2));
    EXPECT_TRUE(probe.probes.empty()) << "no callback while picking";
    // The result holds positions in the list passed in, so 0 is the one target given. The frame
    // just drawn must still be in the window for this.
    EXPECT_EQ(std::vector<int>{0}, BaseColorPickEntity::getPickedList(0, 0, width, height, {&target}));
}

TEST_F(ModelRendererGlTest, BindsTheDiffuseTextureOnlyWhileTheDriverKnowsIt) {
    auto shared = makeSplitTexture({255, 255, 255, 255}, {255, 255, 255, 255});
    auto ended = makeSplitTexture({255, 255, 255, 255}, {255, 255, 255, 255});
    const GLuint endedName = ended->getHandle();
    // Deletes the texture behind the object's back: the object still returns its old name, but the
    // driver no longer knows it.
    glDeleteTextures(1, &endedName);
    PlainModel model;
    Mesh *meshes = model.resetMeshes(4);
    // The same texture twice, then the deleted one, then none. The second mesh must keep the
    // binding of the first, while the last two must be drawn with nothing bound rather than with
    // what the mesh before them used.
    Texture2D *slots[4] = {shared.get(), shared.get(), ended.get(), nullptr};
    for (int i = 0; i < 4; ++i) {
        makeQuad(meshes[i], {{-1, -1, 1, 1}});
        meshes[i].setTexture(0, slots[i]);
    }
    ProbeCallback probe;
    glEnable(GL_TEXTURE_2D);
    draw(model, ModelRenderer::rmNormal, &probe, true);
    glDisable(GL_TEXTURE_2D);
    ASSERT_EQ(4u, probe.probes.size());
    const GLint expected[4] = {static_cast<GLint>(shared->getHandle()), static_cast<GLint>(shared->getHandle()), 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i], probe.probes[i].boundTexture) << "mesh " << i;
    }
}

TEST_F(ModelRendererGlTest, EndGivesBackTheStateBeginChanged) {
    auto texture = makeSplitTexture({30, 60, 200, 255}, {0, 255, 0, 0});
    PlainModel model;
    Mesh &mesh = *model.resetMeshes(1);
    // Two frames keep the mesh in client arrays, so the client state is put to use as well.
    makeQuad(mesh, {{-1, -1, 1, 1}, {-1, -1, 0, 1}});
    // Team colour and glow together, with duplicated coordinates, make the renderer change
    // blending, lighting and the second texture unit.
    mesh.setFlags(false, true, false, true);
    mesh.setTexture(0, texture.get());
    TeamColorCallback callback(texture->getHandle());
    renderer.setDuplicateTexCoords(true);

    struct Capability {
        GLenum name;
        bool client;
    } capabilities[] = {{GL_BLEND, false},        {GL_CULL_FACE, false},    {GL_NORMALIZE, false},
                        {GL_LIGHTING, false},     {GL_POLYGON_OFFSET_FILL, false}, {GL_VERTEX_ARRAY, true},
                        {GL_NORMAL_ARRAY, true},  {GL_TEXTURE_COORD_ARRAY, true}};
    // Enabled flags of both texture units and of the arrays. It selects unit 1 to read there and
    // goes back to unit 0, so taking a snapshot does not alter what the next one sees.
    auto snapshot = [&]() {
        std::vector<GLboolean> state;
        for (const Capability &c : capabilities) state.push_back(glIsEnabled(c.name));
        glActiveTexture(GL_TEXTURE1);
        state.push_back(glIsEnabled(GL_TEXTURE_2D));
        glActiveTexture(GL_TEXTURE0);
        // The unit for coordinate arrays is selected separately from the unit for textures, so it
        // has to be switched on its own.
        glClientActiveTexture(GL_TEXTURE1);
        state.push_back(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
        glClientActiveTexture(GL_TEXTURE0);
        return state;
    };
    // A push without its pop need not show in the flags, but it leaves the stack one level deeper,
    // and repeated draws would overflow it.
    auto stackDepths = []() {
        GLint depths[2] = {0, 0};
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depths[0]);
        glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depths[1]);
        return std::vector<GLint>(depths, depths + 2);
    };
    for (bool picking : {false, true}) {
        const std::string where = picking ? "picking" : "drawing";
        const std::vector<GLboolean> before = snapshot();
        const std::vector<GLint> depthsBefore = stackDepths();
        EXPECT_FALSE(renderer.isRendering()) << where;
        renderer.begin(true, true, true, picking, &callback);
        EXPECT_TRUE(renderer.isRendering()) << where;
        renderer.render(&model, ModelRenderer::rmNormal);
        // Taken between render and end. If begin and render changed nothing, the equality after
        // end would prove nothing.
        EXPECT_NE(before, snapshot()) << where << " changed the state";
        renderer.end();
        EXPECT_FALSE(renderer.isRendering()) << where;
        EXPECT_EQ(before, snapshot()) << where;
        EXPECT_EQ(depthsBefore, stackDepths()) << where;
        // Starts at 1, so a query that wrote nothing could not pass for the expected 0.
        GLfloat offset[2] = {1, 1};
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &offset[0]);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset[1]);
        EXPECT_EQ(0.0f, offset[0]) << where;
        EXPECT_EQ(0.0f, offset[1]) << where;
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

TEST_F(ModelRendererGlTest, NormalsAreLinesFromEachVertex) {
    // Three vertices on one column with normals half the window's width long
    // to the right: three horizontal lines, with or without buffer objects.
    const int rows[3] = {8, 24, 40};
    // columnX works for rows too when given the height. Lines through pixel centres fall on
    // exactly one row, with no rounding to decide between two.
    const float rowY[3] = {columnX(rows[0], height), columnX(rows[1], height), columnX(rows[2], height)};
    const float startX = columnX(8, width);
    std::vector<uint8_t> images[2];
    for (bool buffers : {false, true}) {
        // The image for buffer objects then stays empty, which is why the comparison at the end
        // has the same condition.
        if (buffers && !driverHasBuffers) continue;
        Gl::setVBOSupported(buffers);
        // A new model for each pass, since building buffer objects frees the arrays of the mesh.
        PlainModel model;
        Mesh &mesh = *model.resetMeshes(1);
        mesh.setCounts(1, 3, 3);
        mesh.initMemory();
        for (int j = 0; j < 3; ++j) {
            mesh.getVertices()[j] = Vec3f(startX, rowY[j], 0);
            mesh.getNormals()[j] = Vec3f(0.5f, 0, 0);
            mesh.getIndices()[j] = static_cast<uint32_t>(j);
        }
        mesh.buildInterpolationData();
        clearWindow(0.0f);
        // The lines take the current colour, so it is set to white against the black background.
        glColor3f(1, 1, 1);
        renderer.renderNormals(&model);
        readWindow();
        images[buffers] = frame;
        const std::string where = buffers ? "buffer objects" : "client arrays";
        EXPECT_EQ(buffers, mesh.getHasBuiltVBOs()) << where;
        for (int row : rows) {
            EXPECT_EQ((Rgb{255, 255, 255}), pixel(16, row)) << where << " row " << row;
            // Two rows further up there must be nothing, which shows separate thin lines and not a
            // filled triangle.
            EXPECT_EQ(black, pixel(16, row + 2)) << where << " beside row " << row;
        }
        EXPECT_EQ(black, pixel(width - 8, rows[1])) << where << " past the line's end";
    }
    if (driverHasBuffers) {
        EXPECT_TRUE(images[0] == images[1]);
    }
}

TEST_F(ModelRendererGlTest, ModelGlLoadsItsFileAndTextures) {
    ZorvanTest::TempDir dir;
    Pixmap2D paint(8, 8, 3);
    // 8 * 8 = 64 pixels of three bytes, all one colour, so filtering and the exact place of the
    // sample do not matter.
    for (int i = 0; i < 64; ++i) {
        paint.getPixels()[i * 3] = 90;
        paint.getPixels()[i * 3 + 1] = 160;
        paint.getPixels()[i * 3 + 2] = 30;
    }
    // Written before the model is loaded. The mesh names the file without its directory, so it has
    // to be found beside the model.
    paint.save(dir.file("paint.tga"));
    ZorvanTest::MeshSpec quad;
    quad.frames = {{Vec3f(-1, -1, 0), Vec3f(1, -1, 0), Vec3f(1, 1, 0), Vec3f(-1, 1, 0)}};
    quad.normals = {{Vec3f(0, 0, 1), Vec3f(0, 0, 1), Vec3f(0, 0, 1), Vec3f(0, 0, 1)}};
    quad.texcoords = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(1, 1), Vec2f(0, 1)};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.diffuse = Vec3f(1, 1, 1);
    quad.textures = 1;
    quad.textureNames = {"paint.tga"};
    const std::string path = dir.file("unit.z3m");
    ZorvanTest::writeReferenceModel(dir, ZorvanTest::modelJson(4, {quad}), path);

    // Declared before the texture manager, so it is still installed when the manager asks for
    // textures and is removed only after the manager is gone.
    GlTextureFactory factory;
    TextureManager textures;
    {
        // The inner scope destroys the model before textures.end() is called, because its mesh
        // points to a texture of that manager.
        LoadedFileList loaded;
        std::string loader = "unit.xml";
        ModelGl model(path, &textures, false, &loaded, &loader);
        ASSERT_EQ(1u, model.getMeshCount());
        ASSERT_NE(nullptr, model.getMesh(0)->getTexture(0));
        // The list receives the texture as well as the model file, so the caller learns of
        // everything that was read.
        EXPECT_EQ(1u, loaded.count(dir.file("paint.tga")));
        glEnable(GL_TEXTURE_2D);
        draw(model, ModelRenderer::rmNormal, nullptr, true);
        glDisable(GL_TEXTURE_2D);
        expectNear({90, 160, 30}, pixel(width / 2, height / 2), "textured quad");
        if (driverHasBuffers) {
            EXPECT_TRUE(model.getMesh(0)->getHasBuiltVBOs());
            EXPECT_EQ(nullptr, model.getMesh(0)->getVertices()) << "the first draw moved the arrays to the GPU";
        }
    }
    textures.end();

    EXPECT_THROW(ModelGl(dir.file("missing.z3m"), &textures, false, nullptr, nullptr), talvor_runtime_error);
    // The same path loaded well above, so the headless mode alone makes this fail. It is set last,
    // and TearDown clears it even if a check fails.
    Shared::Util::headlessMode = true;
    EXPECT_THROW(ModelGl(path, &textures, false, nullptr, nullptr), talvor_runtime_error);
}

// Models placed by renderPlaced show as each drawn by itself at its own
// modelview: moved, turned about z, x and y, lit by their turned normals. The
// animated meshes of all of them make one draw; a single-frame mesh, drawn
// from its buffer objects, is drawn at once with each.
TEST_F(ModelRendererGlTest, PlacedModelsShowAsEachDrawnAtItsOwnPlaceAndTheirAnimatedMeshesShareADraw) {
    auto texture = makeSplitTexture({250, 200, 40, 255}, {40, 120, 230, 255});
    PlainModel model;
    Mesh *meshes = model.resetMeshes(2);
    makeQuad(meshes[0], {{-0.3f, -0.2f, 0.2f, 0.3f}, {-0.2f, -0.3f, 0.3f, 0.2f}});
    const Vec3f normals[4] = {Vec3f(0, 0, 1), Vec3f(1, 0, 1), Vec3f(0, 1, 1), Vec3f(-1, -1, 0.5f)};
    // Changes the first frame only. The second keeps normals towards the viewer, so the pose at
    // 0.5 is lit by a mixture of the two.
    for (int j = 0; j < 4; ++j) meshes[0].getNormals()[j] = normals[j];
    meshes[0].setTexture(0, texture.get());
    // Two-sided, so that a turn cannot make a quad vanish by showing its back.
    meshes[0].setFlags(true, false, false, false);
    makeQuad(meshes[1], {{0.2f, 0.2f, 0.35f, 0.35f}});
    setColor(meshes[1], {90, 200, 120});
    // One pose for all three copies: they differ only in where they are placed.
    model.updateInterpolationData(0.5f, false);
    struct Place {
        Vec3f origin;
        float turnZ, turnX, turnY;
    } places[] = {
        {Vec3f(-0.5f, -0.5f, 0.0f), 0.0f, 0.0f, 30.0f},
        {Vec3f(0.5f, -0.4f, 0.0f), 25.0f, 0.0f, -20.0f},
        {Vec3f(0.0f, 0.5f, 0.0f), -15.0f, 35.0f, 50.0f},
    };

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat fromViewer[4] = {0.3f, 0.2f, 1, 0};
    // Set while the modelview is still the identity. GL transforms the light's direction by the
    // matrix current at this call, so the light stays fixed while the models turn. It comes in at
    // a slant, which makes a normal that was turned wrongly visible in the shading.
    glLightfv(GL_LIGHT0, GL_POSITION, fromViewer);
    glEnable(GL_TEXTURE_2D);
    ProbeCallback alone, together;
    clearWindow(0.0f);
    renderer.begin(true, true, true, false, &alone);
    for (const Place &p : places) {
        // Each place starts from the identity again; otherwise the moves and turns would add up
        // from one model to the next.
        glPushMatrix();
        glTranslatef(p.origin.x, p.origin.y, p.origin.z);
        glRotatef(p.turnZ, 0, 0, 1);
        glRotatef(p.turnX, 1, 0, 0);
        glRotatef(p.turnY, 0, 1, 0);
        renderer.render(&model);
        glPopMatrix();
    }
    renderer.end();
    readWindow();
    const std::vector<uint8_t> eachAlone = frame;
    clearWindow(0.0f);
    renderer.begin(true, true, true, false, &together);
    for (const Place &p : places) {
        // The angles go in the order z, x, y, like the glRotatef calls above.
        renderer.renderPlaced(&model, MeshPlacement::at(p.origin, p.turnZ, p.turnX, p.turnY));
    }
    // Draws the animated meshes gathered by the renderPlaced calls. It has to come before end,
    // while the renderer's state is still set up.
    renderer.drawPlaced();
    renderer.end();
    readWindow();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    int covered = 0;
    int differing = 0;
    for (size_t i = 0; i < frame.size(); i += 4) {
        // The background is black, so a pixel with any colour belongs to a model.
        if (eachAlone[i] + eachAlone[i + 1] + eachAlone[i + 2] > 0) ++covered;
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(eachAlone[i + c] - frame[i + c]) > 2) {
                ++differing;
                // A pixel counts once, however many of its channels differ.
                break;
            }
        }
    }
    // Guards against two empty windows, which would match perfectly.
    EXPECT_GT(covered, width * height / 20) << "the models show";
    // One pixel in a hundred may differ, for edges that round differently when the vertices are
    // placed by other arithmetic. With 900 covered pixels that is 9.
    EXPECT_LE(differing, covered / 100) << differing << " of " << covered << " pixels differ";
    // Alone: two meshes of each model; together: the animated meshes once,
    // the single-frame mesh with each model.
    EXPECT_EQ(6u, alone.meshes.size());
    // One callback for the shared draw of the animated meshes plus three for the single-frame mesh
    // makes 4. Drawn alone it is three models with two meshes each, 6.
    EXPECT_EQ(4u, together.meshes.size());
}

// The placement is the modelview that glTranslatef and glRotatef about z, x
// and y make.
TEST_F(ModelRendererGlTest, APlacementIsTheMatrixOfTheFixedPipelinesTranslateAndTurns) {
    // Angles about z, x and y. The rows with a single turn show which axis is wrong, and the last
    // row, with all three, also depends on the order in which they are applied.
    const float turns[][3] = {{0, 0, 0}, {0, 0, 90}, {90, 0, 0}, {0, 90, 0}, {25, -40, 130}};
    for (const auto &t : turns) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1.5f, -2.0f, 3.0f);
        glRotatef(t[0], 0, 0, 1);
        glRotatef(t[1], 1, 0, 0);
        glRotatef(t[2], 0, 1, 0);
        GLfloat expected[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, expected);
        GLfloat placed[16];
        // Must use GL's layout, column after column, with the translation 1.5, -2, 3 in elements
        // 12 to 14. A transposed matrix would already fail in the first row, where nothing is
        // turned.
        MeshPlacement::at(Vec3f(1.5f, -2.0f, 3.0f), t[0], t[1], t[2]).toMatrix(placed);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(expected[i], placed[i], 1e-5f)
                << "turns " << t[0] << " " << t[1] << " " << t[2] << " [" << i << "]";
        }
    }
    glLoadIdentity();
}
