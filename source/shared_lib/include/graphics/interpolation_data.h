#pragma once

#include <cstdint>
#include <memory>

#include "graphics/vec.h"

namespace Shared { namespace Graphics {

class Mesh;

// Blends the two key frames of a mesh around an animation time into arrays of
// its own, which the renderers draw from. One per mesh, owned by it. The
// arrays are made on the first blend and reused, so drawing allocates nothing
// after that. Not to be made in a headless server.
class InterpolationData {
public:
    // Off when the settings ask for no vertex interpolation: the renderers then
    // draw the key frame at or before the animation time.
    static bool enableInterpolation;

    explicit InterpolationData(const Mesh *mesh);
    ~InterpolationData() = default;
    InterpolationData(const InterpolationData &) = delete;
    InterpolationData &operator=(const InterpolationData &) = delete;

    // t in [0, 1]; cycle: the animation loops, so the last frame blends into the
    // first. A t outside [0, 1] (or not a number) raises talvor_runtime_error and
    // blends nothing.
    void update(float t, bool cycle);
    // Positions only, for passes that need no normals.
    void updateVertices(float t, bool cycle);

    // The blended arrays, or the mesh's own key frame when nothing was blended
    // or interpolation is off.
    const Vec3f *getVertices() const;
    const Vec3f *getNormals() const;
    uint32_t getFrameOffset() const { return frameOffset; }

private:
    void interpolate(const Vec3f *source, std::unique_ptr<Vec3f[]> &target, float t, bool cycle);

    const Mesh *mesh;
    std::unique_ptr<Vec3f[]> vertices;
    std::unique_ptr<Vec3f[]> normals;
    // Start of the current key frame in the mesh's arrays (frame × vertexCount).
    uint32_t frameOffset;
};

}}  // namespace Shared::Graphics
