#pragma once

namespace Shared { namespace Graphics {

// Lets a video decoder show the renderer's progress screen while a video loads.
class VideoLoadingCallbackInterface {
public:
    virtual ~VideoLoadingCallbackInterface() = default;
    virtual void renderVideoLoading() = 0;
};

}}  // namespace Shared::Graphics
