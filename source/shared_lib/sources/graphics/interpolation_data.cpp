/*
 * Blends the stored frames of a mesh into vertex and normal arrays for a time between 0 and 1. An
 * update call fills the arrays and the getters hand them out; with interpolation off, the update
 * only picks a frame and the getters point into the mesh's own data. The mesh is not owned and
 * must outlive this object.
 */
#include "graphics/interpolation_data.h"

#include <algorithm>
#include <cstdio>

#include "graphics/graphics_error.h"
#include "graphics/mesh.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

bool InterpolationData::enableInterpolation = true;

InterpolationData::InterpolationData(const Mesh *mesh) : mesh(mesh), frameOffset(0) { refuseInHeadlessMode(); }

void InterpolationData::update(float t, bool cycle) {
    interpolate(mesh->getVertices(), vertices, t, cycle);
    interpolate(mesh->getNormals(), normals, t, cycle);
}

void InterpolationData::updateVertices(float t, bool cycle) { interpolate(mesh->getVertices(), vertices, t, cycle); }

const Vec3f *InterpolationData::getVertices() const {
    if (vertices != nullptr && enableInterpolation) {
        return vertices.get();
    }
    const Vec3f *own = mesh->getVertices();
    return own == nullptr ? nullptr : own + frameOffset;
}

const Vec3f *InterpolationData::getNormals() const {
    if (normals != nullptr && enableInterpolation) {
        return normals.get();
    }
    const Vec3f *own = mesh->getNormals();
    return own == nullptr ? nullptr : own + frameOffset;
}

void InterpolationData::interpolate(const Vec3f *source, std::unique_ptr<Vec3f[]> &target, float t, bool cycle) {
    const uint32_t frameCount = mesh->getFrameCount();
    const uint32_t vertexCount = mesh->getVertexCount();
    // Written so that a NaN time is refused too: it would make the frame
    // numbers below undefined.
    if (!(t >= 0.0f && t <= 1.0f)) {
        std::printf("ERROR t = [%f] for cycle [%d] f [%u] v [%u]\n", t, cycle, frameCount, vertexCount);
        throw Shared::Platform::talvor_runtime_error("t < 0.0f || t > 1.0f t = [" +
                                                     Shared::Util::formatFloat(t, 16) + "]");
    }
    // With a single frame no array is made, so the getters return the mesh's data; this also keeps
    // the unsigned subtractions below from wrapping.
    if (frameCount <= 1 || source == nullptr) {
        return;
    }
    float position;
    uint32_t previous;
    uint32_t next;
    if (cycle) {
        // The last frame leads back to the first: with 5 frames, t = 0.9 gives position 4.5, so
        // frames 4 and 0 are blended half and half.
        position = static_cast<float>(frameCount) * t;
        previous = std::min(frameCount - 1, static_cast<uint32_t>(position));
        next = (previous + 1) % frameCount;
    } else {
        position = static_cast<float>(frameCount - 1) * t;
        // Capping at the second to last frame lets t = 1 reach the end: with 5 frames the position
        // is 4, previous is 3 and the blend is 1, which yields frame 4.
        previous = std::min(frameCount - 2, static_cast<uint32_t>(position));
        next = std::min(frameCount - 1, previous + 1);
    }
    if (!enableInterpolation) {
        frameOffset = previous * vertexCount;
        return;
    }
    const float blend = position - static_cast<float>(previous);
    // Allocated once and reused, so the mesh's vertex count must not grow afterwards.
    if (target == nullptr) {
        target.reset(new Vec3f[vertexCount]);
    }
    const Vec3f *from = source + static_cast<size_t>(previous) * vertexCount;
    const Vec3f *to = source + static_cast<size_t>(next) * vertexCount;
    Vec3f *out = target.get();
    for (uint32_t j = 0; j < vertexCount; ++j) {
        out[j] = from[j] + (to[j] - from[j]) * blend;
    }
}

}}  // namespace Shared::Graphics
