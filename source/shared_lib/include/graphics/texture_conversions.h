#pragma once

#include <map>
#include <set>
#include <string>

namespace Shared { namespace Graphics {

// What the model saves of one conversion run share about their textures: the
// file each texture was converted to, so that a texture several models name
// is converted once and every model takes the same file, and the originals
// the saved models no longer name. An original is removed only at the end of
// the run, and only when no model file left beside it still names it: a
// sibling model the run did not convert keeps its texture.
class TextureConversions {
public:
    // The file the texture was converted to earlier in the run (its own path
    // when the conversion was discarded as larger); null when it was not.
    const std::string *convertedFile(const std::string &original) const;
    void recordConversion(const std::string &original, const std::string &converted);
    // Whether the file is an original that a conversion of the run replaced.
    bool isReplacedOriginal(const std::string &file) const;
    // An original that a model, now saved whole, no longer names.
    void recordUnnamedOriginal(const std::string &original);

    // Deletes every recorded original that no Z3M file below the parent of
    // its folder names (a model's folder and its unit's). For each one kept
    // prints a line with a model that still names it. Forgets the originals.
    void removeUnnamedOriginals();

private:
    std::map<std::string, std::string> convertedFiles;
    std::set<std::string> unnamedOriginals;
};

}}  // namespace Shared::Graphics
