#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Shared { namespace Graphics {

class Context;
class TextureManager;
class Texture1D;
class Texture2D;
class Texture3D;
class TextureCube;
class ModelManager;
class ModelRenderer;
class Model;
class FontManager;
class TextRenderer2D;
class TextRenderer3D;
class Font2D;
class Font3D;
class ParticleManager;
class ParticleRenderer;

// Creates every object whose class depends on the graphics back end. Each call
// makes a new object and hands it to the caller, who owns it; this base makes
// nothing and returns null from every operation, which is what a program
// without graphics gets.
class GraphicsFactory {
public:
    // Full path of each file read → (loader that asked, path as the content wrote it).
    using LoadedFiles = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

    virtual ~GraphicsFactory() = default;

    virtual Context *newContext() { return nullptr; }

    virtual TextureManager *newTextureManager() { return nullptr; }
    virtual Texture1D *newTexture1D() { return nullptr; }
    virtual Texture2D *newTexture2D() { return nullptr; }
    virtual Texture3D *newTexture3D() { return nullptr; }
    virtual TextureCube *newTextureCube() { return nullptr; }

    virtual ModelManager *newModelManager() { return nullptr; }
    virtual ModelRenderer *newModelRenderer() { return nullptr; }
    // The model loads its file while it is constructed.
    virtual Model *newModel(const std::string & /*path*/, TextureManager * /*textureManager*/,
                            bool /*deletePixMapAfterLoad*/, LoadedFiles * /*loadedFileList*/,
                            std::string * /*sourceLoader*/) {
        return nullptr;
    }

    virtual FontManager *newFontManager() { return nullptr; }
    virtual TextRenderer2D *newTextRenderer2D() { return nullptr; }
    virtual TextRenderer3D *newTextRenderer3D() { return nullptr; }
    virtual Font2D *newFont2D() { return nullptr; }
    virtual Font3D *newFont3D() { return nullptr; }

    virtual ParticleManager *newParticleManager() { return nullptr; }
    virtual ParticleRenderer *newParticleRenderer() { return nullptr; }
};

}}  // namespace Shared::Graphics
