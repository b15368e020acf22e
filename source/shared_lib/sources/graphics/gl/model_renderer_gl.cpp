/*
 * Draws models mesh by mesh with fixed-function OpenGL, between a begin() that saves state and an
 * end() that restores it. render() draws at once. renderPlaced() draws a mesh at once under a
 * matrix if it has buffer objects or picking is on, and otherwise collects it in a batch that
 * end() draws. Both routes go through setUpMesh() and finishMesh() for culling, glow and material.
 * The flags given to begin() and the last bound texture are shared by all draws of a pass.
 */
#include "graphics/gl/model_renderer_gl.h"

#include <GL/glew.h>

#include "graphics/base_color_pick_entity.h"
#include "graphics/gl/opengl.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/interpolation_data.h"
#include "graphics/mesh.h"
#include "graphics/model.h"
#include "graphics/texture2d.h"

namespace Shared { namespace Graphics { namespace Gl {

namespace {

// Single-frame meshes move to buffer objects on their first draw; a mesh that
// has them is drawn from them even if buffer objects were switched off since,
// because its client arrays are gone.
bool drawsFromBuffers(Mesh &mesh) {
    // A mesh with several frames fails the count test and stays on client arrays, whose contents
    // can change between draws.
    if (!mesh.getHasBuiltVBOs() && mesh.getFrameCount() == 1 && isVBOSupported()) {
        mesh.buildVertexBuffers();
    }
    // Read again after the build: if that left the flag false, the caller takes the client-array
    // path and the next draw tries once more.
    return mesh.getHasBuiltVBOs();
}

// A buffer object mapped for reading while it lives.
class MappedBuffer {
public:
    // The mapping outlives the binding, so the target is freed at once and two buffers can be
    // mapped side by side on the same target.
    MappedBuffer(GLenum target, GLuint buffer) : target(target), buffer(buffer) {
        glBindBufferARB(target, buffer);
        data = glMapBufferARB(target, GL_READ_ONLY_ARB);
        glBindBufferARB(target, 0);
    }
    ~MappedBuffer() {
        // A failed mapping leaves data null, and unmapping a buffer that is not mapped is a GL
        // error. Unmapping acts on the bound buffer, hence the second bind.
        if (data != nullptr) {
            glBindBufferARB(target, buffer);
            glUnmapBufferARB(target);
            glBindBufferARB(target, 0);
        }
    }
    // A copy would unmap the same buffer a second time.
    MappedBuffer(const MappedBuffer &) = delete;
    MappedBuffer &operator=(const MappedBuffer &) = delete;

    // Null if the mapping failed. T has to match what the buffer holds, as the cast checks
    // nothing.
    template <typename T>
    const T *get() const {
        return static_cast<const T *>(data);
    }

private:
    GLenum target;
    GLuint buffer;
    void *data = nullptr;
};

// One line per index from the vertex along its normal. Indices past the
// vertex arrays (meshes built in code are not checked) are left out.
void drawLinesAlongNormals(const Vec3f *positions, const Vec3f *normals, const uint32_t *indices,
                           uint32_t indexCount, uint32_t vertexCount) {
    // A buffer that could not be mapped also arrives here as null.
    if (positions == nullptr || normals == nullptr || indices == nullptr) {
        return;
    }
    glBegin(GL_LINES);
    for (uint32_t i = 0; i < indexCount; ++i) {
        const uint32_t vertex = indices[i];
        if (vertex >= vertexCount) {
            continue;
        }
        const Vec3f &p = positions[vertex];
        const Vec3f &n = normals[vertex];
        glVertex3f(p.x, p.y, p.z);
        // The line is as long as the normal itself. A vertex used by three triangles has three
        // indices and gets its line three times.
        glVertex3f(p.x + n.x, p.y + n.y, p.z + n.z);
    }
    glEnd();
}

void setCapability(GLenum capability, bool enabled) {
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

void ModelRendererGl::begin(bool renderNormals, bool renderTextures, bool renderColors, bool colorPickingMode,
                            MeshCallback *meshCallback) {
    sendNormals = renderNormals;
    this->renderTextures = renderTextures;
    this->renderColors = renderColors;
    this->colorPickingMode = colorPickingMode;
    this->meshCallback = meshCallback;
    rendering = true;
    // Has to agree with the unbound texture below, or bindDiffuseTexture() could skip a bind that
    // is needed.
    lastTexture = 0;

    glBindTexture(GL_TEXTURE_2D, 0);
    // The blend function belongs to none of these groups, so what the pass sets for it outlives
    // end().
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    if (!colorPickingMode) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glFrontFace(GL_CCW);
    if (!colorPickingMode) {
        glEnable(GL_NORMALIZE);
        glEnable(GL_BLEND);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The offset grows with a polygon's depth slope: at slope 2 it is 2 * 0.005 = 0.01, and a
        // polygon squarely facing the viewer is not moved.
        glPolygonOffset(0.005f, 0.0f);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    if (renderNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (renderTextures) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (colorPickingMode) {
        BaseColorPickEntity::beginPicking();
    }
}

void ModelRendererGl::end() {
    // The batched meshes are drawn before anything is undone, because they need the blending,
    // polygon offset and client arrays of this pass.
    drawPlaced();
    if (!colorPickingMode) {
        glPolygonOffset(0.0f, 0.0f);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // The picking state was pushed last, so it comes off first.
    if (colorPickingMode) {
        BaseColorPickEntity::endPicking();
    }
    glPopClientAttrib();
    glPopAttrib();
    rendering = false;
}

// Draws immediately under the current matrix, so meshes batched by renderPlaced() come out after
// these, whichever call was made first.
void ModelRendererGl::render(Model *model, int renderMode) {
    if (model == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < model->getMeshCount(); ++i) {
        renderMesh(*model->getMeshPtr(i), renderMode);
    }
}

void ModelRendererGl::renderMesh(Mesh &mesh, int renderMode) {
    // Only selection mode leaves such meshes out; renderPlaced() passes rmNormal and so draws
    // them.
    if (renderMode == rmSelection && mesh.getNoSelect()) {
        return;
    }
    const bool lightingBefore = setUpMesh(mesh, renderMode);
    drawTriangles(mesh);
    finishMesh(mesh, renderMode, lightingBefore);
}

// Pairs with finishMesh(), which needs the same mesh and mode to reach the same verdict on glow.
// For a mesh that does not glow the result is false and goes unused.
bool ModelRendererGl::setUpMesh(const Mesh &mesh, int renderMode) {
    setCapability(GL_CULL_FACE, !mesh.getTwoSided());

    // A glowing mesh is unlit and adds its light. Lighting comes back as the
    // caller had it: switching it on regardless would darken every later mesh
    // of an unlit pass, and turn pick colours into lit shades.
    const bool glowing = renderMode == rmNormal && mesh.getGlow();
    const bool lightingBefore = glowing && glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (glowing) {
        glDisable(GL_LIGHTING);
        // The background keeps its full weight: a source of 0.8 at alpha 0.5 over 0.3 gives 0.4 +
        // 0.3 = 0.7, so a glow can brighten but not darken.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    // In picking the current colour identifies the object, and the material's diffuse colour could
    // replace it.
    if (!colorPickingMode) {
        applyMaterial(mesh);
    }
    return lightingBefore;
}

void ModelRendererGl::finishMesh(const Mesh &mesh, int renderMode, bool lightingBefore) {
    if (renderMode == rmNormal && mesh.getGlow()) {
        setCapability(GL_LIGHTING, lightingBefore);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

void ModelRendererGl::renderPlaced(Model *model, const MeshPlacement &placement) {
    if (model == nullptr) {
        return;
    }
    bool matrixPushed = false;
    for (uint32_t i = 0; i < model->getMeshCount(); ++i) {
        Mesh &mesh = *model->getMeshPtr(i);
        // Picking is not batched, because a run drawn in end() would take whatever colour is
        // current by then instead of this model's pick colour.
        if (colorPickingMode || drawsFromBuffers(mesh)) {
            // The matrix is made for the first mesh that needs it and reused by the rest; a model
            // that is batched entirely leaves the matrix stack alone. The model-view stack must be
            // current, as nothing here selects it.
            if (!matrixPushed) {
                float matrix[16];
                placement.toMatrix(matrix);
                glPushMatrix();
                glMultMatrixf(matrix);
                matrixPushed = true;
            }
            renderMesh(mesh, rmNormal);
            continue;
        }
        // The callback key is stored with the mesh because the run is drawn later, when the
        // callback may have moved on to another model's state.
        placed.add(mesh, placement, sendNormals, renderTextures,
                   meshCallback != nullptr ? meshCallback->batchKey(&mesh) : nullptr);
    }
    if (matrixPushed) {
        glPopMatrix();
    }
}

// Runs are drawn without a matrix of their own, so their positions must already be placed.
// Material comes from a run's first mesh and stands for all of it. That mesh is reached by
// pointer, so it has to live until end().
void ModelRendererGl::drawPlaced() {
    for (std::size_t i = 0; i < placed.getRunCount(); ++i) {
        const MeshBatch::Run &run = placed.getRun(i);
        // A run whose only mesh was left out has nothing to draw.
        if (run.indexCount == 0) {
            continue;
        }
        // Comes before setUpMesh(), which calls the callback's execute() and so needs the restored
        // state.
        if (meshCallback != nullptr) {
            meshCallback->restoreForDraw(run.state.callbackKey);
        }
        const bool lightingBefore = setUpMesh(*run.firstMesh, rmNormal);
        drawRun(run);
        finishMesh(*run.firstMesh, rmNormal, lightingBefore);
    }
    // Runs left here would be drawn again by the next end().
    placed.clear();
}

void ModelRendererGl::drawRun(const MeshBatch::Run &run) {
    glVertexPointer(3, GL_FLOAT, 0, run.positions.data());
    if (run.state.normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, run.normals.data());
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    setTexCoordArrays(run.state.texCoords, run.texCoords.data());
    // The range end is inclusive: 8 vertices give the range 0 to 7.
    glDrawRangeElements(GL_TRIANGLES, 0, run.vertexCount - 1, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT,
                        run.indices.data());
}

void ModelRendererGl::applyMaterial(const Mesh &mesh) {
    if (renderColors) {
        const Vec3f &diffuse = mesh.getDiffuseColor();
        glColor4f(diffuse.x, diffuse.y, diffuse.z, mesh.getOpacity());
    }
    // The callback runs after colour and texture are set, so its own settings have the last word.
    bindDiffuseTexture(mesh);
    if (meshCallback != nullptr) {
        meshCallback->execute(&mesh);
    }
}

void ModelRendererGl::bindDiffuseTexture(const Mesh &mesh) {
    // A callback may have left another unit active; the diffuse texture
    // belongs on unit 0.
    glActiveTexture(GL_TEXTURE0);
    const auto *texture = dynamic_cast<const TextureGl *>(mesh.getTexture(0));
    const GLuint name = renderTextures && texture != nullptr ? texture->getHandle() : 0;
    // The skip holds only while nothing else rebinds unit 0 during the pass. Name 0 is not
    // skipped, so a mesh without a texture really unbinds the previous one.
    if (name != 0 && name == lastTexture) {
        return;
    }
    // A name the driver no longer knows (its texture was ended) is not bound.
    const GLuint bound = name != 0 && glIsTexture(name) == GL_TRUE ? name : 0;
    glBindTexture(GL_TEXTURE_2D, bound);
    // Records what was bound, not what was asked for: an ended texture is stored as 0, so the next
    // mesh using it is tested again.
    lastTexture = bound;
}

// coords is a memory address, or an offset if an array buffer is bound; null then means the start
// of that buffer. Unit 0 is handled last so that it remains the active client unit for later
// calls.
void ModelRendererGl::setTexCoordArrays(bool enabled, const void *coords) const {
    auto apply = [enabled, coords](GLenum unit) {
        glClientActiveTexture(unit);
        if (enabled) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, coords);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    };
    if (duplicateTexCoords) {
        apply(GL_TEXTURE0 + secondaryTexCoordUnit);
    }
    apply(GL_TEXTURE0);
}

void ModelRendererGl::drawTriangles(Mesh &mesh) {
    const uint32_t vertexCount = mesh.getVertexCount();
    const uint32_t indexCount = mesh.getIndexCount();
    // Also keeps vertexCount - 1 below from wrapping round to 4294967295.
    if (vertexCount == 0 || indexCount == 0) {
        return;
    }
    const bool textured = renderTextures && mesh.getTexture(0) != nullptr;
    if (drawsFromBuffers(mesh)) {
        // Each pointer call captures the buffer bound at that moment, so every bind has to come
        // right before the pointer that uses it.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.getVboVertices());
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (sendNormals) {
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.getVboNormals());
            glEnableClientState(GL_NORMAL_ARRAY);
            glNormalPointer(GL_FLOAT, 0, nullptr);
        } else {
            glDisableClientState(GL_NORMAL_ARRAY);
        }
        if (textured) {
            glBindBufferARB(GL_ARRAY_BUFFER_ARB, mesh.getVboTexCoords());
        }
        setTexCoordArrays(textured, nullptr);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.getVboIndexes());
        glDrawRangeElements(GL_TRIANGLES, 0, vertexCount - 1, indexCount, GL_UNSIGNED_INT, nullptr);
        // With a buffer still bound, the addresses given for the next client-array mesh would be
        // taken as offsets into it.
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return;
    }

    // A mesh made in code may have no interpolation data: its arrays hold
    // frame 0 first.
    const InterpolationData *blend = mesh.getInterpolationData();
    // The blended arrays are used as they stand, so they must have been brought to the wanted time
    // before the draw. Texture coordinates come from the mesh either way.
    const Vec3f *positions = blend != nullptr ? blend->getVertices() : mesh.getVertices();
    const Vec3f *normals = blend != nullptr ? blend->getNormals() : mesh.getNormals();
    const Vec2f *texCoords = mesh.getTexCoords();
    if (positions == nullptr || mesh.getIndices() == nullptr) {
        return;
    }
    glVertexPointer(3, GL_FLOAT, 0, positions);
    if (sendNormals && normals != nullptr) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, normals);
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    setTexCoordArrays(textured && texCoords != nullptr, texCoords);
    glDrawRangeElements(GL_TRIANGLES, 0, vertexCount - 1, indexCount, GL_UNSIGNED_INT, mesh.getIndices());
}

// Uses none of the flags set by begin(); the lines take the colour, lighting and texturing that
// are current.
void ModelRendererGl::renderNormals(Model *model) {
    if (model == nullptr) {
        return;
    }
    for (uint32_t i = 0; i < model->getMeshCount(); ++i) {
        drawNormalLines(*model->getMeshPtr(i));
    }
}

void ModelRendererGl::drawNormalLines(Mesh &mesh) {
    const uint32_t vertexCount = mesh.getVertexCount();
    const uint32_t indexCount = mesh.getIndexCount();
    if (vertexCount == 0 || indexCount == 0) {
        return;
    }
    // This test may itself move the mesh to buffers, after which the vertices can only be read
    // back from there.
    if (drawsFromBuffers(mesh)) {
        // The lines are made from the buffers' contents, read in place.
        const MappedBuffer positions(GL_ARRAY_BUFFER_ARB, mesh.getVboVertices());
        const MappedBuffer normals(GL_ARRAY_BUFFER_ARB, mesh.getVboNormals());
        const MappedBuffer indices(GL_ELEMENT_ARRAY_BUFFER_ARB, mesh.getVboIndexes());
        drawLinesAlongNormals(positions.get<Vec3f>(), normals.get<Vec3f>(), indices.get<uint32_t>(), indexCount,
                              vertexCount);
        return;
    }
    const InterpolationData *blend = mesh.getInterpolationData();
    drawLinesAlongNormals(blend != nullptr ? blend->getVertices() : mesh.getVertices(),
                          blend != nullptr ? blend->getNormals() : mesh.getNormals(), mesh.getIndices(), indexCount,
                          vertexCount);
}

}}}  // namespace Shared::Graphics::Gl
