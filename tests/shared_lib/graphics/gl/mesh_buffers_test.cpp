// A single-frame mesh moves its arrays into GL buffer objects and releases
// them with the mesh (runs under Xvfb; skips without a display).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "../model_test_tools.h"
#include "graphics/gl/opengl.h"
#include "graphics/mesh.h"

using namespace Shared::Graphics;
using ZorvanTest::PlainModel;

namespace {

class MeshBuffers : public ZorvanTest::GlWindowFixture {};

// Reads count elements back from a buffer object, so the checks see what the driver holds and not
// what the mesh reports. The target is left unbound, because with a buffer bound GL takes array
// pointers as offsets into it.
template <typename T>
std::vector<T> bufferContents(GLenum target, GLuint buffer, size_t count) {
    std::vector<T> values(count);
    glBindBufferARB(target, buffer);
    glGetBufferSubDataARB(target, 0, static_cast<GLsizeiptr>(count * sizeof(T)), values.data());
    glBindBufferARB(target, 0);
    return values;
}

TEST_F(MeshBuffers, HoldTheArraysAndGoWithTheMesh) {
    if (!Gl::isVBOSupported()) GTEST_SKIP() << "no vertex buffer objects";
    PlainModel model;
    Mesh &mesh = *model.resetMeshes(1);
    // One frame, three vertices, three indices. With a second frame the mesh would count as
    // animated and keep its arrays in client memory.
    mesh.setCounts(1, 3, 3);
    mesh.initMemory();
    const Vec3f positions[] = {Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 1, 0.5f)};
    for (int i = 0; i < 3; ++i) {
        mesh.getVertices()[i] = positions[i];
        mesh.getNormals()[i] = Vec3f(0, 0, 1);
        mesh.getTexCoords()[i] = Vec2f(i * 0.5f, 1.0f);
        // Stored as 2, 1, 0, so the first index read back must be 2 and a zeroed buffer cannot
        // pass.
        mesh.getIndices()[i] = 2 - i;
    }
    mesh.buildInterpolationData();
    mesh.buildVertexBuffers();

    ASSERT_TRUE(mesh.getHasBuiltVBOs());
    EXPECT_EQ(nullptr, mesh.getVertices());
    EXPECT_EQ(nullptr, mesh.getNormals());
    EXPECT_EQ(nullptr, mesh.getTexCoords());
    EXPECT_EQ(nullptr, mesh.getIndices());
    EXPECT_EQ(nullptr, mesh.getInterpolationData());
    const std::vector<Vec3f> vertices = bufferContents<Vec3f>(GL_ARRAY_BUFFER_ARB, mesh.getVboVertices(), 3);
    EXPECT_EQ(positions[2], vertices[2]);
    EXPECT_EQ(Vec2f(1.0f, 1.0f), (bufferContents<Vec2f>(GL_ARRAY_BUFFER_ARB, mesh.getVboTexCoords(), 3)[2]));
    EXPECT_EQ(Vec3f(0, 0, 1), (bufferContents<Vec3f>(GL_ARRAY_BUFFER_ARB, mesh.getVboNormals(), 3)[1]));
    EXPECT_EQ(2u, (bufferContents<uint32_t>(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.getVboIndexes(), 3)[0]));

    // Noted before end, after which the mesh no longer gives the name that glIsBufferARB has to be
    // asked about.
    const GLuint vertexBuffer = mesh.getVboVertices();
    // The client arrays are already gone, so a second build has nothing to upload and must leave
    // the buffers as they are.
    mesh.buildVertexBuffers();
    EXPECT_EQ(vertexBuffer, mesh.getVboVertices()) << "built once";
    mesh.end();
    EXPECT_FALSE(mesh.getHasBuiltVBOs());
    EXPECT_FALSE(glIsBufferARB(vertexBuffer));
}

}  // namespace
