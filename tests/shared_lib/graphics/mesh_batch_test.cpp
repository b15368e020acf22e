// Meshes of placed models gathered into runs of one draw each.
#include "graphics/mesh_batch.h"

#include <gtest/gtest.h>

#include "graphics/mesh.h"
#include "graphics/texture2d.h"
#include "model_test_tools.h"

using namespace ZorvanTest;
using Shared::Graphics::MeshBatch;
using Shared::Graphics::MeshPlacement;

namespace {

// A one-frame triangle with normals along z and texture coordinates.
void makeTriangle(Mesh &mesh, float opacity = 1.0f) {
    // The counts come first, since initMemory takes no sizes of its own.
    mesh.setCounts(1, 3, 3);
    mesh.initMemory();
    const Vec3f corners[3] = {Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 1, 0)};
    for (uint32_t j = 0; j < 3; ++j) {
        mesh.getVertices()[j] = corners[j];
        mesh.getNormals()[j] = Vec3f(0, 0, 1);
        mesh.getTexCoords()[j] = Vec2f(static_cast<float>(j), 0.0f);
        mesh.getIndices()[j] = j;
    }
    mesh.setMaterial(Vec3f(1, 1, 1), Vec3f(0, 0, 0), 0.0f, opacity);
}

void expectNear(const Vec3f &expected, const Vec3f &actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

TEST(MeshBatch, MeshesOfEqualStateShareARunInPlaceAndOthersKeepTheOrderOfTheirFirstMesh) {
    CpuTextureFactory factory;
    CpuTexture2D texture;
    PlainModel model;
    Mesh *meshes = model.resetMeshes(3);
    makeTriangle(meshes[0]);
    meshes[0].setTexture(0, &texture);
    makeTriangle(meshes[1], 0.5f);
    makeTriangle(meshes[2]);
    meshes[2].setTexture(0, &texture);
    // Both hold 0, so only their addresses differ: the fourth add matches the first in all but
    // this key and must still open a run of its own.
    const int teamA = 0, teamB = 0;

    MeshBatch batch;
    // Turned a quarter about y: x goes to -z.
    const MeshPlacement turned = MeshPlacement::at(Vec3f(10, 0, 0), 0, 0, 90);
    batch.add(meshes[0], MeshPlacement(), true, true, &teamA);
    batch.add(meshes[1], MeshPlacement(), true, true, nullptr);
    batch.add(meshes[2], turned, true, true, &teamA);
    batch.add(meshes[0], MeshPlacement(), true, true, &teamB);

    ASSERT_EQ(3u, batch.getRunCount());
    const MeshBatch::Run &first = batch.getRun(0);
    EXPECT_EQ(&meshes[0], first.firstMesh);
    ASSERT_EQ(6u, first.vertexCount);
    ASSERT_EQ(6u, first.indexCount);
    // The second triangle's own indices 0, 1, 2 are raised by the 3 vertices already in the run,
    // giving 3, 4, 5.
    const uint32_t indices[6] = {0, 1, 2, 3, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[i], first.indices[i]);
    expectNear(Vec3f(1, 0, 0), first.positions[1]);
    // Vertex 4 is corner 1 of the second triangle: (1, 0, 0) turns to (0, 0, -1), then moves by
    // (10, 0, 0).
    expectNear(Vec3f(10, 0, -1), first.positions[4]);
    expectNear(Vec3f(10, 1, 0), first.positions[5]);
    expectNear(Vec3f(0, 0, 1), first.normals[0]);
    // A normal is turned but not moved: (0, 0, 1) becomes (1, 0, 0), where adding the position
    // would give (11, 0, 0).
    expectNear(Vec3f(1, 0, 0), first.normals[3]);
    EXPECT_EQ(1.0f, first.texCoords[4].x);
    EXPECT_EQ(0.5f, batch.getRun(1).state.opacity);
    EXPECT_FALSE(batch.getRun(1).state.texCoords) << "no texture, no coordinates";
    EXPECT_EQ(&teamB, batch.getRun(2).state.callbackKey);

    batch.clear();
    EXPECT_TRUE(batch.isEmpty());
    // The mesh has normals, so their absence from the state comes from the false flags; 3 vertices
    // show that nothing of the earlier runs is left.
    batch.add(meshes[1], MeshPlacement(), false, false, nullptr);
    ASSERT_EQ(1u, batch.getRunCount());
    EXPECT_EQ(3u, batch.getRun(0).vertexCount);
    EXPECT_FALSE(batch.getRun(0).state.normals);
}

TEST(MeshBatch, AMeshWithAnIndexPastItsVerticesIsLeftOut) {
    PlainModel model;
    Mesh *meshes = model.resetMeshes(2);
    makeTriangle(meshes[0]);
    makeTriangle(meshes[1]);
    // Three vertices allow indices 0 to 2, so 3 is the first out of range. The equal state would
    // otherwise give one run of 6 vertices; the counts of 3 show the mesh is dropped whole.
    meshes[1].getIndices()[2] = 3;
    MeshBatch batch;
    batch.add(meshes[0], MeshPlacement(), true, true, nullptr);
    batch.add(meshes[1], MeshPlacement(), true, true, nullptr);
    ASSERT_EQ(1u, batch.getRunCount());
    EXPECT_EQ(3u, batch.getRun(0).vertexCount);
    EXPECT_EQ(3u, batch.getRun(0).indexCount);
}

}  // namespace
