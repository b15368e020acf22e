#pragma once

#include <string>

#include "graphics/graphics_factory.h"

namespace Shared { namespace Graphics { namespace Gl {

// The graphics factory of the OpenGL back end. Every call makes a new object
// and hands it to the caller; the products' own constructors decide what
// fails (for example the headless-server guard of textures, models, fonts and
// their managers). Holds no state, so one instance serves everyone.
class GraphicsFactoryGl : public GraphicsFactory {
public:
    Context *newContext() override;

    TextureManager *newTextureManager() override;
    Texture1D *newTexture1D() override;
    Texture2D *newTexture2D() override;
    Texture3D *newTexture3D() override;
    TextureCube *newTextureCube() override;

    ModelManager *newModelManager() override;
    ModelRenderer *newModelRenderer() override;
    // Loads the file before returning; load errors pass through.
    Model *newModel(const std::string &path, TextureManager *textureManager, bool deletePixMapAfterLoad,
                    LoadedFiles *loadedFileList, std::string *sourceLoader) override;

    FontManager *newFontManager() override;
    TextRenderer2D *newTextRenderer2D() override;
    TextRenderer3D *newTextRenderer3D() override;
    Font2D *newFont2D() override;
    Font3D *newFont3D() override;

    ParticleManager *newParticleManager() override;
    ParticleRenderer *newParticleRenderer() override;
};

}}}  // namespace Shared::Graphics::Gl
