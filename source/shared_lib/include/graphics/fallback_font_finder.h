#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/glyph_coverage.h"

namespace Shared { namespace Graphics {

// The fonts that draw the characters an interface font has no glyph for (a
// Chinese name in a Latin font): asked of fontconfig once per character, the
// families of FontSettings::fallbackFamilies first, then any scalable font of
// the system that has the character; fonts already chosen are tried before
// fontconfig is asked again. The answers are kept for the whole process, so a
// character costs one search at most. At most maxFonts files are taken. Main
// thread only.
class FallbackFontFinder {
public:
    static constexpr size_t maxFonts = 8;

    static FallbackFontFinder &shared();

    // The index of a font file that draws the character, -1 when no font does.
    int fontFor(uint32_t codePoint);
    const std::string &path(int index) const { return paths.at(static_cast<size_t>(index)); }
    size_t fontCount() const { return paths.size(); }

private:
    int knownFontWith(uint32_t codePoint) const;
    int searchSystemFonts(uint32_t codePoint);
    int adopt(const std::string &path, uint32_t codePoint);

    std::vector<std::string> paths;
    std::vector<GlyphCoverage> coverages;
    std::unordered_map<uint32_t, int> chosen;
};

// The family names of a comma-separated list, trimmed, empty names left out.
std::vector<std::string> splitFamilyList(const std::string &list);

}}  // namespace Shared::Graphics
