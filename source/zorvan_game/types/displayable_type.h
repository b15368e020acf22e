#pragma once

#include <string>

namespace Shared { namespace Graphics { class Texture2D; }}

namespace Zorvan { namespace Game {

// Anything shown to the player with a name and a picture: command, unit,
// upgrade and resource types. The picture belongs to the renderer.
class DisplayableType {
public:
    DisplayableType() = default;
    DisplayableType(const DisplayableType &) = default;
    DisplayableType &operator=(const DisplayableType &) = default;
    virtual ~DisplayableType() = default;

    // Untranslated: the name as written in the content. Translated: the tech
    // tree's text of "CommandName_" + name, the name when there is none.
    virtual std::string getName(bool translated = false) const;
    virtual const Shared::Graphics::Texture2D *getImage() const { return image; }
    // The name as written in the content, without a copy.
    const std::string &getContentName() const { return name; }

    void setName(const std::string &value) { name = value; }
    void setImage(Shared::Graphics::Texture2D *value) { image = value; }

protected:
    // The tech tree's text of keyPrefix + name, name when it has none.
    std::string translatedName(const char *keyPrefix, bool translated) const;

    std::string name;
    Shared::Graphics::Texture2D *image = nullptr;
};

}}  // namespace Zorvan::Game
