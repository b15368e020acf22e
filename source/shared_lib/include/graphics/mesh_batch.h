#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/mesh_placement.h"
#include "graphics/vec.h"

namespace Shared { namespace Graphics {

class Mesh;
class Texture2D;

// The meshes of many placed models gathered into runs that one draw each can
// show: the meshes of a run share everything a draw is set up with (diffuse
// texture, colour and opacity, sides, glow, team colour, the caller's own key),
// and their vertices are moved into place here, so the driver pays for one
// draw where it paid for one per mesh. Runs keep the order in which their
// first mesh came, their meshes the order they came in. The arrays are kept
// from one batch to the next: a batch no bigger than an earlier one
// allocates nothing.
class MeshBatch {
public:
    // What a draw of the run is set up with.
    struct State {
        const Texture2D *texture = nullptr;
        Vec3f diffuseColor;
        float opacity = 1.0f;
        bool twoSided = false;
        bool glow = false;
        bool customColor = false;
        bool normals = false;
        bool texCoords = false;
        const void *callbackKey = nullptr;

        bool operator==(const State &other) const;
    };

    // The arrays hold vertexCount vertices and indexCount indices; what lies
    // past them is left from earlier batches.
    struct Run {
        State state;
        // The run's first mesh, to set the draw up with.
        const Mesh *firstMesh = nullptr;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        std::vector<Vec3f> positions;
        std::vector<Vec3f> normals;
        std::vector<Vec2f> texCoords;
        std::vector<uint32_t> indices;
    };

    // The mesh's current frame (its blended arrays when it has them) moved by
    // placement. withNormals / withTexCoords: whether the draw sends them (a
    // mesh without them sends none). A mesh with no vertices or indices, or
    // with an index past its vertices, is left out.
    void add(const Mesh &mesh, const MeshPlacement &placement, bool withNormals, bool withTexCoords,
             const void *callbackKey);

    std::size_t getRunCount() const { return runCount; }
    const Run &getRun(std::size_t index) const { return runs[index]; }
    bool isEmpty() const { return runCount == 0; }
    // Empties the runs and keeps their arrays.
    void clear();

private:
    Run &runFor(const State &state, const Mesh &mesh);

    std::vector<Run> runs;
    std::size_t runCount = 0;
};

}}  // namespace Shared::Graphics
