#pragma once

namespace Shared { namespace Graphics {

class Mesh;
class Model;

// Called with each mesh just before it is drawn, after its colour and diffuse
// texture are set, so that a caller can add per-mesh state of its own (the
// game's team colour on a second texture unit, for instance). Not called in
// colour-picking mode, where nothing may change the flat pick colour.
class MeshCallback {
public:
    virtual ~MeshCallback() = default;
    virtual void execute(const Mesh *mesh) = 0;
    // For drawing meshes of many models as one: what of the callback's own
    // state, set for the model now added, execute would use for this mesh
    // (null: nothing). Meshes of equal keys share a draw, and the key is
    // given back to restoreForDraw before that draw's execute.
    virtual const void *batchKey(const Mesh *) const { return nullptr; }
    virtual void restoreForDraw(const void *) {}
};

// Draws models. A caller brackets a series of draws with begin and end, and
// sets each model's animation time (Model::updateInterpolationData) before it
// calls render. Only the thread that owns the graphics context uses it.
class ModelRenderer {
public:
    // What render draws: rmNormal everything with its glow treatment,
    // rmSelection everything but the meshes marked noSelect. Any other value
    // draws like rmNormal without the glow treatment.
    enum RenderMode { rmNormal = 0, rmSelection = 1 };

    virtual ~ModelRenderer() = default;

    // renderNormals: send normals (for lighting); renderTextures: send texture
    // coordinates and bind the diffuse textures; renderColors: each mesh's
    // diffuse colour and opacity become the current colour; colorPickingMode:
    // draw flat in the colour the caller set; meshCallback may be null.
    virtual void begin(bool renderNormals, bool renderTextures, bool renderColors, bool colorPickingMode,
                       MeshCallback *meshCallback = nullptr) = 0;
    // Gives back the state that begin changed.
    virtual void end() = 0;
    // Every mesh of the model, in order.
    virtual void render(Model *model, int renderMode = rmNormal) = 0;
    // A line from each indexed vertex along its normal (for the model viewer).
    virtual void renderNormals(Model *model) = 0;
};

}}  // namespace Shared::Graphics
