#include <GL/glew.h>

#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "gui/display.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// The pending command's cell stands out: 38 units from 3 left of and below
// its place.
constexpr int selectedGrow = 3;
constexpr int selectedSize = Display::imageSize + 2 * selectedGrow;
constexpr int progressBar3DWidth = 175;
// What the panel's texts keep free of the screen's right edge.
constexpr int panelMargin = 8;

}  // namespace

// The shipped descriptions are longer than the panel is wide; a word that
// would cross the screen's edge starts a new line.
const std::string &Renderer::fitToPanel(const std::string &text, const Shared::Graphics::FontMetrics *metrics,
                                        PanelText &kept) const {
    if (metrics == nullptr) return text;
    if (kept.metrics != metrics || kept.source != text) {
        const Metrics &screen = Metrics::getInstance();
        kept.source = text;
        kept.metrics = metrics;
        kept.wrapped = metrics->wordWrapText(text, screen.getVirtualW() - screen.getDisplayX() - panelMargin);
    }
    return kept.wrapped;
}

void Renderer::renderDisplay(const Display &display) {
    if (Shared::Util::headlessMode) return;
    const Metrics &metrics = Metrics::getInstance();
    const int x0 = metrics.getDisplayX();
    const int y0 = metrics.getDisplayY();
    CoreData &coreData = CoreData::getInstance();
    const Vec4f color = display.getColor();

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    // Texts, and the production bar under the heading; a font that is not
    // loaded (a window before the match's fonts) leaves its texts out.
    if (font3DRenderingEnabled) {
        auto *font = static_cast<Font3D *>(coreData.getDisplayFont3D());
        if (font != nullptr) {
            renderTextShadow3D(fitToPanel(display.getInfoText(), font->getMetrics(), panelInfoText), font, color, x0,
                               y0 + 128, false);
            renderTextShadow3D(display.getTitle(), font, color, x0 + 40, y0 + 460, false);
            renderTextShadow3D(fitToPanel(display.getText(), font->getMetrics(), panelText), font, color, x0 - 1,
                               y0 + 424, false);
        }
        auto *small = static_cast<Font3D *>(coreData.getDisplayFontSmall3D());
        if (display.getProgressBar() != -1 && small != nullptr) {
            renderProgressBar3D(display.getProgressBar(), x0, y0 + 430, small, progressBar3DWidth, "", true);
        }
    } else {
        auto *font = static_cast<Font2D *>(coreData.getDisplayFont());
        if (font != nullptr) {
            renderTextShadow(fitToPanel(display.getInfoText(), font->getMetrics(), panelInfoText), font, color, x0,
                             y0 + 128, false);
            renderTextShadow(display.getTitle(), font, color, x0 + 40, y0 + 460, false);
            renderTextShadow(fitToPanel(display.getText(), font->getMetrics(), panelText), font, color, x0 - 1,
                             y0 + 424, false);
        }
        auto *small = static_cast<Font2D *>(coreData.getDisplayFontSmall());
        if (display.getProgressBar() != -1 && small != nullptr) {
            renderProgressBar(display.getProgressBar(), x0, y0 + 430, small, -1, "", true);
        }
    }

    glEnable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    const int upSize = display.getUpImageSize();
    for (int i = 0; i < Display::upCellCount; ++i) {
        if (display.getUpImage(i) == nullptr) continue;
        renderQuad(x0 + display.computeUpX(i), y0 + display.computeUpY(i), upSize, upSize, display.getUpImage(i));
    }

    const int selected = display.getDownSelectedPos();
    for (int i = 0; i < Display::downCellCount; ++i) {
        if (display.getDownImage(i) == nullptr) continue;
        const Vec3f tint = display.getDownImageColor(i);
        glColor3f(tint.x, tint.y, tint.z);
        const int x = x0 + Display::computeDownX(i);
        const int y = y0 + Display::computeDownY(i);
        if (i == selected) {
            renderQuad(x - selectedGrow, y - selectedGrow, selectedSize, selectedSize, display.getDownImage(i));
        } else {
            renderQuad(x, y, Display::imageSize, Display::imageSize, display.getDownImage(i));
        }
    }
    // Once more on top of its neighbours, in the tint left by the last cell.
    if (selected != Display::invalidPos && display.getDownImage(selected) != nullptr) {
        renderQuad(x0 + Display::computeDownX(selected) - selectedGrow,
                   y0 + Display::computeDownY(selected) - selectedGrow, selectedSize, selectedSize,
                   display.getDownImage(selected));
    }
    glPopAttrib();
}

}}  // namespace Zorvan::Game
