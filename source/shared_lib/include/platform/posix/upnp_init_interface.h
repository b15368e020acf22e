#pragma once

namespace Shared { namespace Platform {

// Told, on the discovery thread, whether a UPnP gateway was found.
class UPNPInitInterface {
public:
    virtual void UPNPInitStatus(bool result) = 0;
    virtual ~UPNPInitInterface() = default;
};

}}  // namespace Shared::Platform
