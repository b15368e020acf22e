#pragma once

#include <cstdint>

#include "graphics/mesh_batch.h"
#include "graphics/mesh_placement.h"
#include "graphics/model_renderer.h"

namespace Shared { namespace Graphics {

class Mesh;

namespace Gl {

// Draws models with the fixed-function OpenGL pipeline. Single-frame meshes
// are drawn from GL buffer objects, uploaded on their first draw; animated
// meshes stream their blended arrays from client memory on every draw.
class ModelRendererGl : public ModelRenderer {
public:
    ModelRendererGl() = default;
    ModelRendererGl(const ModelRendererGl &) = delete;
    ModelRendererGl &operator=(const ModelRendererGl &) = delete;

    // Pushes the GL state it changes; end pops it again.
    void begin(bool renderNormals, bool renderTextures, bool renderColors, bool colorPickingMode,
               MeshCallback *meshCallback = nullptr) override;
    void end() override;
    void render(Model *model, int renderMode = rmNormal) override;
    void renderNormals(Model *model) override;

    // The model's meshes at placement: the animated ones (streamed from
    // client memory) moved into place now, with the model's current
    // animation frame, and gathered with those of other placed models into
    // one draw per run of equal state, drawn by drawPlaced or end; the others
    // drawn at once. The modelview the placements are relative to stays as it
    // is, and the models live, until the runs are drawn; the mesh callback
    // keys its state by batchKey.
    void renderPlaced(Model *model, const MeshPlacement &placement);
    // Draws what renderPlaced gathered.
    void drawPlaced();

    // Also feed the texture coordinates to texture unit secondaryTexCoordUnit
    // (for callers that put a second texture on each mesh). Set between draws.
    void setDuplicateTexCoords(bool value) { duplicateTexCoords = value; }
    bool getDuplicateTexCoords() const { return duplicateTexCoords; }
    void setSecondaryTexCoordUnit(int unit) { secondaryTexCoordUnit = unit; }
    int getSecondaryTexCoordUnit() const { return secondaryTexCoordUnit; }
    bool isRendering() const { return rendering; }

private:
    void renderMesh(Mesh &mesh, int renderMode);
    // The state a mesh is drawn with: sides, glow, material. Gives whether
    // lighting was on before a glowing mesh switched it off, for finishMesh.
    bool setUpMesh(const Mesh &mesh, int renderMode);
    void finishMesh(const Mesh &mesh, int renderMode, bool lightingBefore);
    void drawRun(const MeshBatch::Run &run);
    // Colour, diffuse texture and callback of a mesh (not when picking).
    void applyMaterial(const Mesh &mesh);
    void bindDiffuseTexture(const Mesh &mesh);
    void drawTriangles(Mesh &mesh);
    void drawNormalLines(Mesh &mesh);
    // Points the texture-coordinate arrays of unit 0 (and of the secondary
    // unit when duplicating) at coords, or switches them off.
    void setTexCoordArrays(bool enabled, const void *coords) const;

    // Named after what it switches: the operation renderNormals draws lines.
    bool sendNormals = false;
    bool renderTextures = false;
    bool renderColors = false;
    bool colorPickingMode = false;
    MeshCallback *meshCallback = nullptr;
    bool rendering = false;
    bool duplicateTexCoords = false;
    int secondaryTexCoordUnit = 1;
    // Diffuse texture bound by the previous mesh of this begin/end bracket.
    uint32_t lastTexture = 0;
    MeshBatch placed;
};

}  // namespace Gl
}}  // namespace Shared::Graphics
