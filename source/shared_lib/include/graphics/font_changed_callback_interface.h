#pragma once

#include <string>

namespace Shared { namespace Graphics {

class Font;

// Implemented by objects that hold shared interface fonts (widgets, consoles).
// When a font is replaced they hear (id, null) first, so they drop the old
// pointer, then (id, the new font). The id tells which font changed; objects
// ignore ids of fonts they do not hold.
class FontChangedCallbackInterface {
public:
    virtual void fontChanged(std::string fontUniqueId, Font *font) = 0;
    virtual ~FontChangedCallbackInterface() = default;
};

}}  // namespace Shared::Graphics
