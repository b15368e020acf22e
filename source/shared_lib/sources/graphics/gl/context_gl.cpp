/*
 * Passes the life cycle of an OpenGL context on to the platform context. The destructor calls
 * end() as well, so platformContext.end() runs again after an explicit end().
 */
#include "graphics/gl/context_gl.h"

namespace Shared { namespace Graphics { namespace Gl {

ContextGl::~ContextGl() { end(); }

void ContextGl::init() {
    platformContext.init(colorBits, depthBits, stencilBits, hardwareAcceleration, fullscreenAntiAliasing,
                         gammaValue);
}

void ContextGl::end() { platformContext.end(); }

void ContextGl::makeCurrent() { platformContext.makeCurrent(); }

void ContextGl::swapBuffers() { platformContext.swapBuffers(); }

}}}  // namespace Shared::Graphics::Gl
