#pragma once

#include "graphics/context.h"
#include "platform/sdl/gl_wrap.h"

namespace Shared { namespace Graphics { namespace Gl {

// The rendering context of the OpenGL back end: the frame-buffer description
// of Context applied to the platform's SDL window and OpenGL context.
class ContextGl : public Context {
public:
    ContextGl() = default;
    ~ContextGl() override;
    ContextGl(const ContextGl &) = delete;
    ContextGl &operator=(const ContextGl &) = delete;

    // Creates (or re-creates) the window and the OpenGL context with the stored
    // values; raises talvor_runtime_error when that fails.
    void init() override;
    // Destroys the window; the OpenGL context stays for the next init.
    void end() override;
    void reset() override {}
    void makeCurrent() override;
    void swapBuffers() override;

    const Shared::Platform::PlatformContextGl *getPlatformContextGlPtr() const { return &platformContext; }
    Shared::Platform::PlatformContextGl &getPlatformContextGl() { return platformContext; }

private:
    Shared::Platform::PlatformContextGl platformContext;
};

}}}  // namespace Shared::Graphics::Gl
