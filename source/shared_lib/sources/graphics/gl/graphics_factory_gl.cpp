/*
 * Hands out the OpenGL implementations behind the graphics interfaces, so that a caller can work
 * with base pointers alone. Each method is a bare new: nothing is cached or recorded, so two calls
 * give two separate objects, and the factory keeps no pointer through which it could release them
 * later. The managers are created as plain shared classes, while the context, textures, models,
 * fonts and renderers are created as Gl classes and returned as their base types.
 */
#include "graphics/gl/graphics_factory_gl.h"

#include "graphics/font_manager.h"
#include "graphics/gl/context_gl.h"
#include "graphics/gl/font2d_gl.h"
#include "graphics/gl/font3d_gl.h"
#include "graphics/gl/model_gl.h"
#include "graphics/gl/model_renderer_gl.h"
#include "graphics/gl/particle_renderer_gl.h"
#include "graphics/gl/text_renderer2d_gl.h"
#include "graphics/gl/text_renderer3d_gl.h"
#include "graphics/gl/texture1d_gl.h"
#include "graphics/gl/texture2d_gl.h"
#include "graphics/gl/texture3d_gl.h"
#include "graphics/gl/texture_cube_gl.h"
#include "graphics/model_manager.h"
#include "graphics/particle_manager.h"
#include "graphics/texture_manager.h"

namespace Shared { namespace Graphics { namespace Gl {

Context *GraphicsFactoryGl::newContext() { return new ContextGl(); }

TextureManager *GraphicsFactoryGl::newTextureManager() { return new TextureManager(); }
Texture1D *GraphicsFactoryGl::newTexture1D() { return new Texture1DGl(); }
Texture2D *GraphicsFactoryGl::newTexture2D() { return new Texture2DGl(); }
Texture3D *GraphicsFactoryGl::newTexture3D() { return new Texture3DGl(); }
TextureCube *GraphicsFactoryGl::newTextureCube() { return new TextureCubeGl(); }

ModelManager *GraphicsFactoryGl::newModelManager() { return new ModelManager(); }
ModelRenderer *GraphicsFactoryGl::newModelRenderer() { return new ModelRendererGl(); }

Model *GraphicsFactoryGl::newModel(const std::string &path, TextureManager *textureManager,
                                   bool deletePixMapAfterLoad, LoadedFiles *loadedFileList,
                                   std::string *sourceLoader) {
    // The one product that takes arguments. Its constructor loads the model at once, so this call
    // costs a whole load, and the texture manager has to exist before it is made.
    return new ModelGl(path, textureManager, deletePixMapAfterLoad, loadedFileList, sourceLoader);
}

FontManager *GraphicsFactoryGl::newFontManager() { return new FontManager(); }
TextRenderer2D *GraphicsFactoryGl::newTextRenderer2D() { return new TextRenderer2DGl(); }
TextRenderer3D *GraphicsFactoryGl::newTextRenderer3D() { return new TextRenderer3DGl(); }
Font2D *GraphicsFactoryGl::newFont2D() { return new Font2DGl(); }
Font3D *GraphicsFactoryGl::newFont3D() { return new Font3DGl(); }

ParticleManager *GraphicsFactoryGl::newParticleManager() { return new ParticleManager(); }
ParticleRenderer *GraphicsFactoryGl::newParticleRenderer() { return new ParticleRendererGl(); }

}}}  // namespace Shared::Graphics::Gl
