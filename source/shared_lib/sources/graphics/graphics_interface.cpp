/*
 * Keeps the one process-wide record of the current graphics context.
 */
#include "graphics/graphics_interface.h"

#include "graphics/context.h"

namespace Shared { namespace Graphics {

GraphicsInterface &GraphicsInterface::getInstance() {
    static GraphicsInterface instance;
    return instance;
}

// Null only clears the record; no context is released.
void GraphicsInterface::setCurrentContext(Context *context) {
    currentContext = context;
    if (currentContext != nullptr) {
        currentContext->makeCurrent();
    }
}

}}  // namespace Shared::Graphics
