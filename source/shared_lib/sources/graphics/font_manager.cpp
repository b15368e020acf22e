/*
 * Makes 2D and 3D fonts through the current graphics factory and owns them until they are ended.
 * Fonts of both kinds share one list, which init() walks to initialise them and end() walks to end
 * and delete them, while endFont() takes out a single one early. A factory has to be set before a
 * font is requested. A pointer handed out here is dangling once end() or endFont() has dealt with
 * it.
 */
#include "graphics/font_manager.h"

#include <algorithm>
#include <stdexcept>

#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/graphics_error.h"
#include "graphics/graphics_factory.h"
#include "graphics/graphics_interface.h"
#include "util/talvor_runtime_error.h"

namespace Shared { namespace Graphics {

namespace {

GraphicsFactory &currentFactory() {
    GraphicsFactory *factory = GraphicsInterface::getInstance().getFactory();
    if (factory == nullptr) {
        throw Shared::Platform::talvor_runtime_error("No graphics factory is set: fonts cannot be made");
    }
    return *factory;
}

void endAndDelete(Font *font) {
    font->end();
    delete font;
}

}  // namespace

FontManager::FontManager() { refuseInHeadlessMode(); }

FontManager::~FontManager() { end(); }

Font2D *FontManager::newFont2D() {
    Font2D *font = currentFactory().newFont2D();
    if (font != nullptr) fonts.push_back(font);
    return font;
}

Font3D *FontManager::newFont3D() {
    Font3D *font = currentFactory().newFont3D();
    if (font != nullptr) fonts.push_back(font);
    return font;
}

void FontManager::init() {
    for (Font *font : fonts) {
        if (font != nullptr) font->init();
    }
}

void FontManager::end() {
    for (Font *&font : fonts) {
        if (font != nullptr) {
            endAndDelete(font);
            font = nullptr;
        }
    }
    fonts.clear();
}

void FontManager::endFont(Font *font, bool mustExistInList) {
    if (font == nullptr) return;
    const auto found = std::find(fonts.begin(), fonts.end(), font);
    if (found == fonts.end()) {
        if (mustExistInList) throw std::runtime_error("found == false in endFont");
        return;
    }
    // The font leaves the list before it is deleted, so a later end() cannot reach it a second
    // time.
    fonts.erase(found);
    endAndDelete(font);
}

}}  // namespace Shared::Graphics
