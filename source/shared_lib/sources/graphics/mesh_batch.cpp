/*
 * Gathers many small meshes into a few runs, so that meshes sharing texture, colours and flags end
 * up in one set of vertex and index arrays. The add method reads a mesh, picks its run through
 * runFor, then appends indices moved to the run's numbering and vertices already placed in the
 * world. The vertexCount and indexCount of a run, not its array sizes, say how much of it is in
 * use. After clear, the runs and their storage stay behind for the next round of adds.
 */
#include "graphics/mesh_batch.h"

#include <algorithm>

#include "graphics/interpolation_data.h"
#include "graphics/mesh.h"

namespace Shared { namespace Graphics {

bool MeshBatch::State::operator==(const State &other) const {
    return texture == other.texture && diffuseColor.x == other.diffuseColor.x &&
           diffuseColor.y == other.diffuseColor.y && diffuseColor.z == other.diffuseColor.z &&
           opacity == other.opacity && twoSided == other.twoSided && glow == other.glow &&
           customColor == other.customColor && normals == other.normals && texCoords == other.texCoords &&
           callbackKey == other.callbackKey;
}

namespace {

// Room for count more elements after used, without filling what the batch
// writes anyway: the arrays only grow, and keep their size when emptied.
template <typename T>
T *roomFor(std::vector<T> &array, std::size_t used, std::size_t count) {
    // With 100 elements held, 90 used and 20 wanted, the array grows to 200, the larger of 110 and
    // double its size. Growing may move the array, so a pointer from an earlier call on it must
    // not be kept.
    if (array.size() < used + count) array.resize(std::max(used + count, array.size() * 2));
    return array.data() + used;
}

}  // namespace

void MeshBatch::add(const Mesh &mesh, const MeshPlacement &placement, bool withNormals, bool withTexCoords,
                    const void *callbackKey) {
    const uint32_t vertexCount = mesh.getVertexCount();
    const uint32_t indexCount = mesh.getIndexCount();
    const InterpolationData *blend = mesh.getInterpolationData();
    // Blended positions and normals take the place of the mesh's own when it has interpolation
    // data. Texture coordinates and indices come from the mesh either way.
    const Vec3f *positions = blend != nullptr ? blend->getVertices() : mesh.getVertices();
    const Vec3f *normals = blend != nullptr ? blend->getNormals() : mesh.getNormals();
    const Vec2f *texCoords = mesh.getTexCoords();
    const uint32_t *indices = mesh.getIndices();
    if (vertexCount == 0 || indexCount == 0 || positions == nullptr || indices == nullptr) return;

    State state;
    state.texture = mesh.getTexture(0);
    state.diffuseColor = mesh.getDiffuseColor();
    state.opacity = mesh.getOpacity();
    state.twoSided = mesh.getTwoSided();
    state.glow = mesh.getGlow();
    state.customColor = mesh.getCustomColor();
    // Whether normals and texture coordinates are present is part of the state, so within a run
    // they exist for all vertices or for none. That keeps these arrays in step with the positions.
    state.normals = withNormals && normals != nullptr;
    state.texCoords = withTexCoords && state.texture != nullptr && texCoords != nullptr;
    state.callbackKey = callbackKey;
    Run &run = runFor(state, mesh);

    // The indices first: a mesh with one past its vertices is left out.
    uint32_t *movedIndices = roomFor(run.indices, run.indexCount, indexCount);
    const uint32_t first = run.vertexCount;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < indexCount; ++i) {
        highest = std::max(highest, indices[i]);
        // Indices count from the mesh's first vertex, so they are shifted by the vertices already
        // in the run: with 4 there, index 2 becomes 6.
        movedIndices[i] = first + indices[i];
    }
    // Neither count has moved yet, so the indices just written lie past the used part and the next
    // mesh overwrites them.
    if (highest >= vertexCount) return;
    run.indexCount += indexCount;

    Vec3f *placedPositions = roomFor(run.positions, run.vertexCount, vertexCount);
    for (uint32_t v = 0; v < vertexCount; ++v) placedPositions[v] = placement.place(positions[v]);
    if (state.normals) {
        Vec3f *turnedNormals = roomFor(run.normals, run.vertexCount, vertexCount);
        for (uint32_t v = 0; v < vertexCount; ++v) turnedNormals[v] = placement.turn(normals[v]);
    }
    if (state.texCoords) {
        std::copy(texCoords, texCoords + vertexCount, roomFor(run.texCoords, run.vertexCount, vertexCount));
    }
    // Raised last, because the position, normal and texture coordinate copies above all start at
    // the old count.
    run.vertexCount += vertexCount;
}

MeshBatch::Run &MeshBatch::runFor(const State &state, const Mesh &mesh) {
    // Searches just the runs in use; those beyond runCount still carry a state from before the
    // last clear and must not match.
    for (std::size_t i = 0; i < runCount; ++i) {
        if (runs[i].state == state) return runs[i];
    }
    // A run left over from an earlier round is reused with its grown arrays. Adding a new one can
    // move the vector, so a Run reference holds only until the next call.
    if (runCount == runs.size()) runs.emplace_back();
    Run &run = runs[runCount++];
    run.state = state;
    run.firstMesh = &mesh;
    return run;
}

void MeshBatch::clear() {
    for (std::size_t i = 0; i < runCount; ++i) {
        runs[i].vertexCount = 0;
        runs[i].indexCount = 0;
        runs[i].firstMesh = nullptr;
    }
    runCount = 0;
}

}}  // namespace Shared::Graphics
