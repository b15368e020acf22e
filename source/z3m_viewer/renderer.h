#pragma once

#include <cstddef>
#include <string>

#include "graphics/mesh_callback_team_color.h"
#include "graphics/renderer_interface.h"

namespace Shared { namespace Graphics {
class ModelManager;
class ModelRenderer;
class ParticleManager;
class ParticleRenderer;
class ParticleSystem;
class Texture2D;
class TextureManager;
}}  // namespace Shared::Graphics

namespace Shared { namespace Z3mViewer {

// The viewer's team colours, in menu order.
enum PlayerColor { pcRed, pcBlue, pcGreen, pcYellow, pcWhite, pcCyan, pcOrange, pcPink, pcCount };

// The one drawing object of the viewer: it owns the shared library's drawing
// back end (model and particle renderers, texture, model and particle
// managers), sets the fixed OpenGL state once, and per frame draws the grid,
// the model with team colour, wireframe and normals, and the particle preview.
// Every call runs on the GUI thread with the canvas's context current.
class Renderer : public Shared::Graphics::RendererInterface {
public:
    static Renderer &getInstance();
    ~Renderer() override;
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    // The viewer has one set of managers, so the scope is not looked at.
    Shared::Graphics::Texture2D *newTexture2D(Shared::Graphics::ResourceScope scope) override;
    Shared::Graphics::Model *newModel(Shared::Graphics::ResourceScope scope, const std::string &path,
                                      bool deletePixMapAfterLoad,
                                      Shared::Graphics::GraphicsFactory::LoadedFiles *loadedFileList,
                                      std::string *sourceLoader) override;

    // One-time set-up under a current context: the factory, the capability
    // checks (when "CheckGlCaps" is on), the managers, the team colours and the
    // fixed OpenGL state.
    void init();
    void reset(int width, int height, int playerColor);
    void transform(float rotX, float rotY, float zoom);
    void renderGrid();
    void renderModel(Shared::Graphics::Model *model, float t);
    void updateParticleManager();
    void renderParticleManager();
    // Takes the system (and its children) over.
    void manageParticleSystem(Shared::Graphics::ParticleSystem *particleSystem);
    // Whether a live system of that kind is left (0: of any kind).
    bool hasActiveParticleSystem(int type) const;
    Shared::Graphics::Texture2D *getPlayerColorTexture(int playerColor) const;

    // How many textures and models exist, so that what a failed load made can
    // be ended again: a texture whose file could not be read would otherwise
    // stay behind and fail every later texture initialisation.
    struct ContentMark {
        std::size_t textures = 0;
        std::size_t models = 0;
    };
    ContentMark markContent() const;
    void endContentAfter(const ContentMark &mark);

    void initTextureManager();
    void initModelManager();
    // Ends every particle system and every model.
    void end();
    void endModel(Shared::Graphics::ResourceScope scope, Shared::Graphics::Model *model);

    // The last frame's colour buffer (red, green, blue, alpha) as an image file
    // whose type its extension names.
    void saveScreen(const std::string &path) const;

    void setBackgroundColor(float red, float green, float blue);
    void setAlphaColor(float alpha);
    void toggleGrid() { grid = !grid; }
    void toggleNormals() { normals = !normals; }
    void toggleWireframe() { wireframe = !wireframe; }
    bool getGrid() const { return grid; }
    bool getNormals() const { return normals; }
    bool getWireframe() const { return wireframe; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    Renderer() = default;
    static void checkGlCaps();
    void applyClearColor() const;

    bool wireframe = false;
    bool normals = false;
    bool grid = true;
    int width = 0;
    int height = 0;
    Shared::Graphics::ModelRenderer *modelRenderer = nullptr;
    Shared::Graphics::TextureManager *textureManager = nullptr;
    Shared::Graphics::ParticleRenderer *particleRenderer = nullptr;
    Shared::Graphics::ParticleManager *particleManager = nullptr;
    Shared::Graphics::ModelManager *modelManager = nullptr;
    Shared::Graphics::Texture2D *teamColorTextures[pcCount] = {};
    Zorvan::Game::MeshCallbackTeamColor meshCallbackTeamColor;
    float red = 0.3f;
    float green = 0.3f;
    float blue = 0.3f;
    float alpha = 1.0f;
};

}}  // namespace Shared::Z3mViewer
