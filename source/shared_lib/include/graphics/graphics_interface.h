#pragma once

namespace Shared { namespace Graphics {

class Context;
class GraphicsFactory;

// The process-wide record of the graphics factory chosen at start-up and of the
// current rendering context. Neither is owned. Written and read on the main
// thread only, so nothing is locked.
class GraphicsInterface {
public:
    static GraphicsInterface &getInstance();

    void setFactory(GraphicsFactory *newFactory) { factory = newFactory; }
    GraphicsFactory *getFactory() const { return factory; }

    // Stores the context and makes it current at once.
    void setCurrentContext(Context *context);
    Context *getCurrentContext() const { return currentContext; }

private:
    GraphicsInterface() = default;
    GraphicsInterface(const GraphicsInterface &) = delete;
    GraphicsInterface &operator=(const GraphicsInterface &) = delete;

    GraphicsFactory *factory = nullptr;
    Context *currentContext = nullptr;
};

}}  // namespace Shared::Graphics
