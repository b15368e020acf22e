/*
 * Draws the flat layer of the game with immediate-mode OpenGL: text, shadowed text, textured
 * quads, progress bars and button boxes. render2dMenuSetup has to run first, because it installs
 * the virtual-unit projection and the blend function that the drawing methods rely on without
 * setting them again. The colour and alpha overloads funnel into the Vec4f versions, and strings
 * are drawn inside a TextRenderScope that has begun the renderer with the right font type. In
 * headless mode the text, quad, bar and button methods return before touching OpenGL, while
 * render2dMenuSetup and renderProgressBarQuads make no such check.
 */
#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/renderer.h"
#include "graphics/text_renderer2d.h"
#include "graphics/text_renderer3d.h"
#include "graphics/texture2d.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Font;
using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;

namespace {

// Throws before a null font can be dereferenced during measuring. The number identifies the call
// site in the message: 1 is centeredTextPosition, 3 and 4 are the 3D and 2D shadowed texts, 5 is
// computeCenteredPos.
void requireFont(const Font *font, const char *number, const std::string &text) {
    if (font == nullptr) {
        throw talvor_runtime_error(std::string("font == NULL (") + number + ") text = " + text);
    }
}

// The centring of renderText and the shadowed texts: the measured box, in
// pixels, moved into virtual units; a box that measures nothing counts as
// 10 x 10 pixels.
std::pair<int, int> centeredOn(const std::string &text, const Font *font, int x, int y) {
    // The font is dereferenced unchecked, so callers go through requireFont first.
    const float width = font->getMetrics()->getTextWidth(text);
    const float height = font->getMetrics()->getHeight(text);
    // The halving happens in pixels and truncates before the conversion to virtual units: a 25
    // pixel wide text gives 12.
    const int halfWidth = width > 0.0f ? static_cast<int>(width * 0.5f) : 5;
    const int halfHeight = height > 0.0f ? static_cast<int>(height * 0.5f) : 5;
    const Metrics &metrics = Metrics::getInstance();
    return {x - metrics.toVirtualX(halfWidth), y - metrics.toVirtualY(halfHeight)};
}

// The colour has to come before the vertex, since glVertex captures whatever colour is current.
// The last colour stays current after the quad ends.
void colorQuadVertex(const Vec4f &color, int x, int y) {
    glColor4f(color.x, color.y, color.z, color.w);
    glVertex2i(x, y);
}

}  // namespace

// Picks the begin call from the renderer's dynamic type. The font cast is unchecked, so a 2D
// renderer must be given a Font2D and a 3D renderer a Font3D. A null renderer, or one of neither
// type, is never begun.
TextRenderScope::TextRenderScope(Shared::Graphics::TextRenderer *textRenderer, Font *font) : renderer(textRenderer) {
    if (renderer == nullptr) return;
    if (auto *renderer2D = dynamic_cast<Shared::Graphics::TextRenderer2D *>(renderer)) {
        renderer2D->begin(static_cast<Font2D *>(font));
        begun = true;
    } else if (auto *renderer3D = dynamic_cast<Shared::Graphics::TextRenderer3D *>(renderer)) {
        renderer3D->begin(static_cast<Font3D *>(font));
        begun = true;
    }
}

// Clearing the flag before calling the renderer makes a second call harmless, so begin is matched
// by at most one end.
void TextRenderScope::end() {
    if (!begun) return;
    begun = false;
    renderer->end();
}

// Overwrites viewport, matrices and enable switches without saving them; code that needs other
// state afterwards must set it again.
void Renderer::render2dMenuSetup() {
    const Metrics &metrics = Metrics::getInstance();
    glViewport(0, 0, metrics.getScreenW(), metrics.getScreenH());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The viewport is in screen pixels but coordinates are in virtual units, so layouts stretch
    // with the window. The origin is the bottom left corner and y grows upwards.
    glOrtho(0, metrics.getVirtualW(), 0, metrics.getVirtualH(), 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // GLEW exposes glActiveTexture as a function pointer that stays null until it is loaded, and
    // calling it then would crash.
    if (glActiveTexture == nullptr) {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "In [%s::%s] Line: %d\nglActiveTexture == NULL\nglActiveTexture is only supported if the GL "
                      "version is 1.3 or greater,\nor if the ARB_multitexture extension is supported!",
                      "renderer", "Zorvan::Game::Renderer::render2dMenuSetup", __LINE__);
        throw talvor_runtime_error(message);
    }
    glActiveTexture(GL_TEXTURE0);
    // Modulation multiplies each texel by the current colour, which is how the tint and alpha of
    // renderTexturedQuad take effect.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    // Blending itself stays off here; later methods only switch GL_BLEND on and count on this
    // function being in place.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Takes the point the text should be centred on and returns the corner to start drawing from, in
// virtual units.
std::pair<int, int> Renderer::centeredTextPosition(const std::string &text, Font *font, int x, int y) const {
    requireFont(font, "1", text);
    return centeredOn(text, font, x, y);
}

void Renderer::renderText(const std::string &text, Font2D *font, const Vec4f &color, int x, int y,
                          bool centered) {
    if (Shared::Util::headlessMode) return;
    // Saves the blend switch and the current colour, the two things changed below, so the caller
    // gets both back.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glColor4f(color.x, color.y, color.z, color.w);
    if (centered) std::tie(x, y) = centeredTextPosition(text, font, x, y);
    {
        TextRenderScope scope(textRenderer, font);
        // x and y already point at the shifted corner, so the renderer is told not to centre
        // again.
        textRenderer->render(text, static_cast<float>(x), static_cast<float>(y), false, nullptr);
    }
    glPopAttrib();
}

void Renderer::renderText(const std::string &text, Font2D *font, const Vec3f &color, int x, int y,
                          bool centered) {
    renderText(text, font, Vec4f(color.x, color.y, color.z, 1.0f), x, y, centered);
}

void Renderer::renderText(const std::string &text, Font2D *font, float alpha, int x, int y, bool centered) {
    renderText(text, font, Vec4f(1.0f, 1.0f, 1.0f, alpha), x, y, centered);
}

// Unlike the 2D version, this passes the centring flag on to the text renderer instead of shifting
// x and y beforehand.
void Renderer::renderText3D(const std::string &text, Font3D *font, const Vec4f &color, int x, int y,
                            bool centered) {
    if (Shared::Util::headlessMode) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glColor4f(color.x, color.y, color.z, color.w);
    {
        TextRenderScope scope(textRenderer3D, font);
        textRenderer3D->render(text, static_cast<float>(x), static_cast<float>(y), centered, nullptr);
    }
    glDisable(GL_BLEND);
    glPopAttrib();
}

void Renderer::renderText3D(const std::string &text, Font3D *font, const Vec3f &color, int x, int y,
                            bool centered) {
    renderText3D(text, font, Vec4f(color.x, color.y, color.z, 1.0f), x, y, centered);
}

void Renderer::renderText3D(const std::string &text, Font3D *font, float alpha, int x, int y, bool centered) {
    renderText3D(text, font, Vec4f(1.0f, 1.0f, 1.0f, alpha), x, y, centered);
}

namespace {
// The colour's alpha only switches the black drop shadow on (below 0.5).
void renderShadowed(Shared::Graphics::TextRenderer *renderer, Font *font, const std::string &text,
                    const Vec4f &color, int x, int y, bool centered) {
    // Only the colour is saved because only the colour changes; blending stays as the caller left
    // it.
    glPushAttrib(GL_CURRENT_BIT);
    if (centered) std::tie(x, y) = centeredOn(text, font, x, y);
    {
        TextRenderScope scope(renderer, font);
        // The shadow goes first so that the text lands on top of it. With alpha 0.3 at (100, 50),
        // black text is drawn at (99, 49), one unit left and down, then the coloured text at (100,
        // 50). glColor3f sets alpha to 1, so the passed alpha never fades the text.
        if (color.w < 0.5f) {
            glColor3f(0.0f, 0.0f, 0.0f);
            renderer->render(text, static_cast<float>(x - 1), static_cast<float>(y - 1), false, nullptr);
        }
        glColor3f(color.x, color.y, color.z);
        renderer->render(text, static_cast<float>(x), static_cast<float>(y), false, nullptr);
    }
    glPopAttrib();
}
}  // namespace

void Renderer::renderTextShadow(const std::string &text, Font2D *font, const Vec4f &color, int x, int y,
                                bool centered) {
    if (Shared::Util::headlessMode) return;
    requireFont(font, "4", text);
    renderShadowed(textRenderer, font, text, color, x, y, centered);
}

void Renderer::renderTextShadow3D(const std::string &text, Font3D *font, const Vec4f &color, int x, int y,
                                  bool centered) {
    if (Shared::Util::headlessMode) return;
    requireFont(font, "3", text);
    renderShadowed(textRenderer3D, font, text, color, x, y, centered);
}

// Emits only the geometry and the texture binding: the caller enables GL_TEXTURE_2D and chooses
// the colour. A null texture prints a warning and draws nothing.
void Renderer::renderQuad(int x, int y, int w, int h, const Texture2D *texture) {
    if (Shared::Util::headlessMode) return;
    if (texture == nullptr) {
        std::printf("\n**WARNING** detected a null texture to render in renderQuad!\n");
        return;
    }
    // A negative size means the pixmap's own size on that axis; zero is kept as zero.
    if (w < 0) w = texture->getPixmap()->getW();
    if (h < 0) h = texture->getPixmap()->getH();
    if (const auto *glTexture = dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture)) {
        glBindTexture(GL_TEXTURE_2D, glTexture->getHandle());
    }
    // The strip runs top left, bottom left, top right, bottom right, which keeps the front face
    // counter-clockwise. Texture coordinate t is 1 at the upper edge.
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2i(0, 1);
    glVertex2i(x, y + h);
    glTexCoord2i(0, 0);
    glVertex2i(x, y);
    glTexCoord2i(1, 1);
    glVertex2i(x + w, y + h);
    glTexCoord2i(1, 0);
    glVertex2i(x + w, y);
    glEnd();
}

void Renderer::renderTexturedQuad(int x, int y, int w, int h, const Texture2D *texture, float alpha,
                                  const Vec3f *color) {
    if (Shared::Util::headlessMode) return;
    // The enable bits do not cover the colour, so the tint set below remains current after the
    // call.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    if (color != nullptr) {
        glColor4f(color->x, color->y, color->z, alpha);
    } else {
        glColor4f(1.0f, 1.0f, 1.0f, alpha);
    }
    renderQuad(x, y, w, h, texture);
    glPopAttrib();
}

// Stretches the texture over the whole virtual area. No colour is set, so the current one tints
// the image.
void Renderer::renderBackground(const Texture2D *texture) {
    if (Shared::Util::headlessMode) return;
    const Metrics &metrics = Metrics::getInstance();
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    renderQuad(0, 0, metrics.getVirtualW(), metrics.getVirtualH(), texture);
    glPopAttrib();
}

// Here size is a length in virtual units, not a percentage, and should lie between 0 and barWidth
// so that the two quads meet at x + size and tile the bar. Differing left and right colours give
// each part a horizontal gradient. Blending is enabled for the empty part and is left disabled on
// return.
void Renderer::renderProgressBarQuads(int size, int x, int y, int barWidth, int barHeight) const {
    glBegin(GL_QUADS);
    colorQuadVertex(progressBarFilledLeft, x, y);
    colorQuadVertex(progressBarFilledLeft, x, y + barHeight);
    colorQuadVertex(progressBarFilledRight, x + size, y + barHeight);
    colorQuadVertex(progressBarFilledRight, x + size, y);
    glEnd();
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    colorQuadVertex(progressBarEmptyLeft, x + size, y);
    colorQuadVertex(progressBarEmptyLeft, x + size, y + barHeight);
    colorQuadVertex(progressBarEmptyRight, x + barWidth, y + barHeight);
    colorQuadVertex(progressBarEmptyRight, x + barWidth, y);
    glEnd();
    glDisable(GL_BLEND);
}

namespace {
// The bar length and the filled part for a custom width: the fill scales with
// the bar, the label keeps the percentage.
int scaledFill(int size, int barWidth) {
    // Dividing by 100.0 keeps the fraction that integer division would drop: 45 percent of a 250
    // wide bar is 112.5, truncated to 112.
    return size > 0 ? static_cast<int>(size / 100.0 * barWidth) : size;
}
}  // namespace

void Renderer::renderProgressBar3D(int size, int x, int y, Font3D *font, int customWidth,
                                   const std::string &prefixLabel, bool /*centeredText*/, int customHeight) {
    if (Shared::Util::headlessMode) return;
    const int barHeight = customHeight > 0 ? customHeight : 14;
    int barWidth = 100;
    // The label is built before size is rescaled, so it reads 45% even when the fill becomes 112
    // units. Without a custom width the bar is 100 wide and percentage and length coincide.
    const std::string text = prefixLabel + std::to_string(size) + "%";
    if (customWidth > 0) {
        barWidth = customWidth;
        size = scaledFill(size, barWidth);
    }
    renderProgressBarQuads(size, x, y, barWidth, barHeight);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glEnable(GL_BLEND);
    glColor3f(1.0f, 1.0f, 1.0f);
    const std::pair<int, int> position = computeCenteredPos(text, font, x, y, barWidth, barHeight);
    {
        TextRenderScope scope(textRenderer3D, font);
        textRenderer3D->render(text, static_cast<float>(position.first), static_cast<float>(position.second),
                               false, nullptr);
    }
    glDisable(GL_BLEND);
    glPopAttrib();
}

// The height is fixed at 10. A centred label is handed the bar's horizontal middle and centred by
// the text renderer, not by computeCenteredPos; otherwise it starts at the bar's left edge.
void Renderer::renderProgressBar(int size, int x, int y, Font2D *font, int customWidth,
                                 const std::string &prefixLabel, bool centeredText) {
    if (Shared::Util::headlessMode) return;
    const int barHeight = 10;
    int barWidth = 100;
    const std::string text = prefixLabel + std::to_string(size) + "%";
    if (customWidth >= 1) {
        barWidth = customWidth;
        size = scaledFill(size, barWidth);
    }
    renderProgressBarQuads(size, x, y, barWidth, barHeight);
    glColor3f(1.0f, 1.0f, 1.0f);
    TextRenderScope scope(textRenderer, font);
    if (centeredText) {
        textRenderer->render(text, static_cast<float>(x + barWidth / 2), static_cast<float>(y), true, nullptr);
    } else {
        textRenderer->render(text, static_cast<float>(x), static_cast<float>(y), false, nullptr);
    }
}

// Finds where text must start to sit inside the box at x, y. Text as wide as the box or wider
// stays at the left edge. For x = 10, w = 100 and a text width of 40, the result is 10 + 50 - 20 =
// 40.
std::pair<int, int> Renderer::computeCenteredPos(const std::string &text, Font *font, int x, int y, int w,
                                                 int h) {
    requireFont(font, "5", text);
    float positionX = static_cast<float>(x);
    float positionY = static_cast<float>(y);
    const float textWidth = font->getMetrics()->getTextWidth(text);
    if (w > textWidth) positionX += w * 0.5f - textWidth * 0.5f;
    const float textHeight = font->getMetrics()->getHeight(text) * Font::scaleFontValue;
    if (h > textHeight) {
        // The spare height is reduced by its share given by the factor; a factor of 2 would put
        // the text exactly halfway.
        positionY += (h - textHeight) - (h - textHeight) / Font::scaleFontValueCenterHFactor;
    } else if (h < textHeight) {
        // Text taller than the box is pushed up by the excess, rounded up: h = 10 and a text
        // height of 12.5 add 3.
        positionY += std::ceil(textHeight - h);
    }
    return {static_cast<int>(positionX), static_cast<int>(positionY)};
}

void Renderer::renderButtonBox(int x, int y, int w, int h, const std::string &text, bool text3D) {
    if (Shared::Util::headlessMode) return;
    CoreData &coreData = CoreData::getInstance();
    // The limit uses integer division: for h = 25 it is 37, so a width of 38 takes the big texture
    // and 37 the small one.
    Texture2D *texture = w > (3 * h) / 2 ? coreData.getButtonBigTexture() : coreData.getButtonSmallTexture();
    if (texture != nullptr) renderTexturedQuad(x, y, w, h, texture, 1.0f);
    const Vec4f white(1.0f, 1.0f, 1.0f, 1.0f);
    if (text3D) {
        Font3D *font = static_cast<Font3D *>(coreData.getMenuFontNormal3D());
        // A missing font leaves the box without a label; returning here keeps computeCenteredPos
        // from throwing.
        if (font == nullptr) return;
        const std::pair<int, int> position = computeCenteredPos(text, font, x, y, w, h);
        renderText3D(text, font, white, position.first, position.second, false);
    } else {
        Font2D *font = static_cast<Font2D *>(coreData.getMenuFontNormal());
        if (font == nullptr) return;
        // Passes the middle of the box and lets renderText shift it, whereas the 3D branch works
        // out the start position itself.
        renderText(text, font, white, x + w / 2, y + h / 2, true);
    }
}

}}  // namespace Zorvan::Game
