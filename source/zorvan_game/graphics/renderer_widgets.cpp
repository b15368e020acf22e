/*
 * Draws widgets with immediate-mode OpenGL, from buttons and labels up to message boxes and popup
 * menus. The entry points return at once in headless mode or for a null or hidden widget.
 * Composite widgets draw their buttons through renderButton, and list and combo boxes show their
 * value through the same LabelLook path that labels use. Text takes a 2D or a 3D route depending
 * on font3DRenderingEnabled. The quad helpers change texturing, blending and colour without
 * restoring them, so callers bracket them with glPushAttrib and glPopAttrib. Coordinates are
 * virtual units with y growing upward, and fade and highlight phase come from GraphicComponent's
 * static getters.
 */
#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "facilities/graphic_button.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_line.h"
#include "facilities/graphic_list_box.h"
#include "facilities/graphic_message_box.h"
#include "facilities/graphic_scroll_bar.h"
#include "facilities/popup_menu.h"
#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/font_text.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/renderer.h"
#include "graphics/text_renderer3d.h"
#include "graphics/texture2d.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Font;
using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Texture;
using Shared::Graphics::Vec2f;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

// What a label shows, from a label or from a list or combo box's value.
struct Renderer::LabelLook {
    // Both pointers are borrowed from the widget, so a look must not outlive it. renderLabelLook
    // dereferences them without a null check, so a look built by hand has to set both.
    const std::string *text = nullptr;
    const std::string *translatedText = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    // The 2D text path reads centered, while the 3D path reads the horizontal and vertical flags
    // below. A look that should be placed alike in both modes has to set them together.
    bool centered = false;
    bool centeredHorizontally = false;
    bool centeredVertically = true;
    // Turns on splitting at newline characters. No line is broken by its width here, so long text
    // must already hold its breaks.
    bool wordWrap = false;
    bool isPassword = false;
    bool editable = false;
    bool editModeEnabled = false;
    // Counted in characters and measured as that many letters V, whereas maxEditRenderWidth is a
    // width in virtual units and takes precedence. A negative value means not set.
    int maxEditWidth = -1;
    int maxEditRenderWidth = -1;
    bool renderBackground = false;
    Vec4f backgroundColor = Vec4f(0.2f, 0.2f, 0.2f, 0.6f);
    // Null draws no picture; otherwise the texture is stretched over w by h, on top of the
    // background.
    const Shared::Graphics::Texture2D *texture = nullptr;
    // font serves 2D mode and font3D serves 3D mode; neither stands in for the other.
    Font *font = nullptr;
    Font *font3D = nullptr;
    // lookOf leaves this at opaque white, and renderLabel then puts in the real colour with the
    // fade in its alpha.
    Vec4f color = Vec4f(1.0f, 1.0f, 1.0f, 1.0f);
};

namespace {

// The constants here carry a fixed alpha, unlike the colours built by the functions below, which
// follow the widgets' fade.
const Vec4f disabledTextColor(0.25f, 0.25f, 0.25f, 1.0f);
const Vec4f boxBodyColor(0.0f, 0.0f, 0.0f, 0.8f);
const Vec4f boxTextColor(1.0f, 1.0f, 1.0f, 1.0f);
// Indexed by corner, counter-clockwise from the bottom left: 0 bottom left, 1 bottom right, 2 top
// right, 3 top left. drawBoxFrame relies on this order so that neighbouring sides meet in the same
// colour.
const Vec4f frameCornerColors[4] = {Vec4f(0.5f, 0.5f, 0.5f, 0.25f), Vec4f(0.0f, 0.0f, 0.0f, 0.25f),
                                    Vec4f(0.5f, 0.5f, 0.5f, 0.25f), Vec4f(0.25f, 0.25f, 0.25f, 0.25f)};
const Vec4f separatorLeftColor(1.0f, 1.0f, 1.0f, 0.25f);
const Vec4f separatorRightColor(0.5f, 0.5f, 0.5f, 0.25f);
// A fixed length, so the mask does not reveal how long the password is.
const std::string passwordMask = "*****";

// Read anew at each call, so a changing fade takes effect at once. With a fade of 0.5 this colour
// is (1, 1, 1, 0.5), and the two tints below get an alpha of 0.3.
Vec4f widgetColor() { return Vec4f(1.0f, 1.0f, 1.0f, GraphicComponent::getFade()); }
Vec4f shadeColor() { return Vec4f(0.0f, 0.0f, 0.0f, 0.6f * GraphicComponent::getFade()); }
Vec4f editBoxColor() { return Vec4f(0.2f, 0.2f, 0.2f, 0.6f * GraphicComponent::getFade()); }

void setColor(const Vec4f &color) { glColor4f(color.x, color.y, color.z, color.w); }

// One triangle strip with the texture's (0, 0) at (x, y); a missing texture
// leaves none bound. A null colour keeps the current one.
void drawTexturedQuad(int x, int y, int w, int h, const Texture *texture, const Vec4f *color) {
    // Texturing and blending stay enabled on return. The callers' pushed bits restore the enables
    // and the colour but not the texture binding, so later drawing must bind its own texture.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // dynamic_cast yields null both for a null pointer and for a texture that is not a TextureGl.
    // Binding 0 then keeps the previously bound image from showing up on this quad.
    const auto *glTexture = dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture);
    glBindTexture(GL_TEXTURE_2D, glTexture != nullptr ? glTexture->getHandle() : 0);
    if (color != nullptr) setColor(*color);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2i(0, 0);
    glVertex2i(x, y);
    glTexCoord2i(0, 1);
    glVertex2i(x, y + h);
    glTexCoord2i(1, 0);
    glVertex2i(x + w, y);
    glTexCoord2i(1, 1);
    glVertex2i(x + w, y + h);
    glEnd();
}

// Takes two opposite corners, not a corner and a size as drawTexturedQuad does, so callers pass x
// + w and y + h.
void drawFlatQuad(int x0, int y0, int x1, int y1, const Vec4f &color) {
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    setColor(color);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2i(x0, y0);
    glVertex2i(x0, y1);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glEnd();
}

// A fan from the centre that pulses with the widgets' highlight phase.
void drawGlow(int x0, int y0, int x1, int y1, const Vec3f &color) {
    // Folds the phase into a rise and fall: 0.2 stays 0.2, 0.8 becomes 0.2, and the peak is at
    // 0.5. For phases from 0 to 1 the centre's alpha runs from 0.3 to 0.8 and the rim's from 0.1
    // to 0.35, so a lit widget still glows at the low point.
    float phase = GraphicComponent::getAnim();
    if (phase > 0.5f) phase = 1.0f - phase;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(color.x, color.y, color.z, phase + 0.3f);
    glVertex2i(x0 + (x1 - x0) / 2, y0 + (y1 - y0) / 2);
    glColor4f(color.x, color.y, color.z, phase * 0.5f + 0.1f);
    // The rim begins and ends at the same corner, which closes the fan. The repeated corner at
    // (x1, y1) adds just a triangle without area.
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glVertex2i(x0, y0);
    glEnd();
}

// One side of a box's frame: a band from (x0, y0) to (x1, y1), its two ends
// (along x, or along y) in their corners' colours.
void drawFrameSide(float x0, float y0, float x1, float y1, const Vec4f &startColor, const Vec4f &endColor,
                   bool alongX) {
    // The strip needs the two vertices of the start edge first and then the two of the end edge,
    // so that each pair shares a colour and GL blends between them. alongX decides whether an edge
    // runs vertically, at x0 and x1, or horizontally, at y0 and y1.
    glBegin(GL_TRIANGLE_STRIP);
    setColor(startColor);
    glVertex2f(x0, y0);
    alongX ? glVertex2f(x0, y1) : glVertex2f(x1, y0);
    setColor(endColor);
    alongX ? glVertex2f(x1, y0) : glVertex2f(x0, y1);
    glVertex2f(x1, y1);
    glEnd();
}

// The frame of a message box or popup menu and the line under its header.
// The frame is a band one pixel wide just inside the box's rectangle, filled
// like its face: a line on the rectangle's edge lands on the pixel left of or
// below the edge whenever a virtual unit is narrower than a pixel, where a
// click is no longer on the box.
void drawBoxFrame(int x, int y, int w, int h, int separatorY) {
    const Metrics &metrics = Metrics::getInstance();
    // The size of one screen pixel in virtual units: a virtual width of 1000 on a screen 2000
    // pixels wide gives 0.5. The fallback of 1 avoids dividing by a screen size of zero.
    const float pixelW = metrics.getScreenW() > 0 ? static_cast<float>(metrics.getVirtualW()) / metrics.getScreenW()
                                                  : 1.0f;
    const float pixelH = metrics.getScreenH() > 0 ? static_cast<float>(metrics.getVirtualH()) / metrics.getScreenH()
                                                  : 1.0f;
    const float left = static_cast<float>(x), bottom = static_cast<float>(y);
    const float right = static_cast<float>(x + w), top = static_cast<float>(y + h);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // The sides go bottom, right, top, left. Each grows inward from its edge by one pixel, and the
    // start and end colours follow the corner order, so the top side starts with index 3 at its
    // left end.
    drawFrameSide(left, bottom, right, bottom + pixelH, frameCornerColors[0], frameCornerColors[1], true);
    drawFrameSide(right - pixelW, bottom, right, top, frameCornerColors[1], frameCornerColors[2], false);
    drawFrameSide(left, top - pixelH, right, top, frameCornerColors[3], frameCornerColors[2], true);
    drawFrameSide(left, bottom, left + pixelW, top, frameCornerColors[0], frameCornerColors[3], false);
    // The separator sets a colour before each end, so the line fades from left to right.
    glBegin(GL_LINES);
    setColor(separatorLeftColor);
    glVertex2i(x, separatorY);
    setColor(separatorRightColor);
    glVertex2i(x + w, separatorY);
    glEnd();
}

// Drops the alpha because drawGlow supplies its own pulsing one.
Vec3f rgbOf(const Vec4f &color) { return Vec3f(color.x, color.y, color.z); }

// The result is null both for a missing font and for one of the other kind, so one test by the
// caller covers both cases.
Font2D *asFont2D(Font *font) { return dynamic_cast<Font2D *>(font); }
Font3D *asFont3D(Font *font) { return dynamic_cast<Font3D *>(font); }

// The error line of a widget that failed to draw, logged and raised.
[[noreturn]] void raiseDrawError(const char *function, int line, const std::string &detail) {
    // The detail goes through a "%s" format because it holds widget names and error text; a
    // percent sign in them would otherwise be read as a format directive. The two log channels are
    // independent, so the line may appear in both.
    if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugError, "%s", detail.c_str());
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "%s", detail.c_str());
    }
    (void)function;
    (void)line;
    // The throw does not depend on the log flags, so a failed draw reaches the caller even with
    // logging off.
    throw talvor_runtime_error(detail);
}

// Joins place, cause and widget into one text. The line number passed in is that of the reporting
// handler, so the cause has to be read from the error part. control may be empty, as it is for
// message boxes.
std::string drawErrorText(const char *function, int line, const char *error, const std::string &control) {
    std::string text = "In [" + std::string(__FILE__) + "::" + function + " Line: " + std::to_string(line) +
                       "]\nError [" + error + "]" + control + "\n";
    return text;
}

// Dereferences the text handler, so callers check it for null first. The result is in the same
// scaled units as the box widths it is compared with.
float textHandlerAdvance(const Font *font, const std::string &text) {
    return font->getTextHandler()->Advance(text.c_str()) * Font::scaleFontValue;
}

}  // namespace

// ---- Text in a box ----

Vec2f Renderer::computeCenteredPos(const std::string &text, Font *font, Vec2f position, int w, int h,
                                   bool centeredW, bool centeredH) {
    // Text at least as wide as the box keeps its left edge at the box's, so the start of an
    // overlong text stays in place. For a box 200 wide and a text of 80, x moves by 100 - 40 = 60.
    // A missing font is an error here and not a reason to skip, so callers that tolerate one must
    // test for it beforehand.
    if (centeredW) {
        if (font == nullptr) throw talvor_runtime_error("font == NULL (5) text = " + text);
        if (font->getTextHandler() == nullptr) {
            // snprintf cuts the message to the buffer and still terminates it, so a very long text
            // cannot overrun it.
            char message[1024];
            std::snprintf(message, sizeof(message), "font->getTextHandler() == NULL(5) text = [%s] FontPtr = [%p]\n",
                          text.c_str(), static_cast<void *>(font));
            throw talvor_runtime_error(message);
        }
        const float textWidth = textHandlerAdvance(font, text);
        if (w > textWidth) position.x += w * 0.5f - textWidth * 0.5f;
    }
    if (centeredH) {
        if (font == nullptr) throw talvor_runtime_error("font == NULL (6) text = " + text);
        if (font->getTextHandler() == nullptr) {
            throw talvor_runtime_error("font->getTextHandler() == NULL (6) text = " + text);
        }
        const float textHeight = font->getTextHandler()->LineHeight(text.c_str()) * Font::scaleFontValue;
        // The spare height is shared out by scaleFontValueCenterHFactor: with 10 units to spare, a
        // factor of 2 would raise the text by 5, and a larger factor raises it further. Text
        // taller than the box is raised by the excess rounded up, so 4.5 becomes 5, and equal
        // heights leave y alone.
        if (h > textHeight) {
            position.y += (h - textHeight) - (h - textHeight) / Font::scaleFontValueCenterHFactor;
        } else if (h < textHeight) {
            position.y += std::ceil(textHeight - h);
        }
    }
    return position;
}

void Renderer::renderTextBoundingBox3D(const std::string &text, Font *font, const Vec4f &color, int x, int y, int w,
                                       int h, bool centeredW, bool centeredH, bool editModeEnabled,
                                       int maxEditWidth, int maxEditRenderWidth) {
    if (Shared::Util::headlessMode) return;
    Vec2f position(static_cast<float>(x), static_cast<float>(y));
    // Centring may throw, and it runs before this function pushes its attributes. With both flags
    // off the font is not looked at, and a null font then simply draws no text.
    if (centeredW || centeredH) position = computeCenteredPos(text, font, position, w, h, centeredW, centeredH);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    // The outline starts at the text's own position, after centring, and is drawn for empty text
    // too, so an empty edit field stays visible. It reaches from 4 units below that position to h
    // above it.
    if (editModeEnabled) {
        int boxWidth = w;
        // The width comes from the first source that is set: the render width, then maxEditWidth
        // letters V in this font, then the box's own w. A maxEditWidth of 10 measures
        // "VVVVVVVVVV".
        if (maxEditRenderWidth >= 0) {
            boxWidth = maxEditRenderWidth;
        } else if (maxEditWidth >= 0 && font != nullptr && font->getTextHandler() != nullptr) {
            boxWidth = static_cast<int>(textHandlerAdvance(font, std::string(maxEditWidth, 'V')));
        }
        const int px = static_cast<int>(position.x);
        const int py = static_cast<int>(position.y);
        glDisable(GL_TEXTURE_2D);
        setColor(color);
        glBegin(GL_LINE_LOOP);
        glVertex2i(px, py + h);
        glVertex2i(px, py - 4);
        glVertex2i(px + boxWidth, py - 4);
        glVertex2i(px + boxWidth, py + h);
        glEnd();
    }
    Font3D *font3D = asFont3D(font);
    if (font3D != nullptr && !text.empty()) {
        glEnable(GL_BLEND);
        setColor(color);
        // The scope object has to live until the text is rendered, so it is declared ahead of the
        // render call in the same block.
        TextRenderScope scope(textRenderer3D, font3D);
        textRenderer3D->render(text, position.x, position.y, false, nullptr);
    }
    glPopAttrib();
}

// Text centred in a box by the current text mode; nothing without its font.
void Renderer::renderWidgetText(const std::string &text, Font *font, Font *font3D, const Vec4f &color, int x, int y,
                                int w, int h) {
    if (text.empty()) return;
    if (font3DRenderingEnabled) {
        // Returning here for a missing or different font keeps computeCenteredPos from throwing on
        // a null one.
        Font3D *font3DKind = asFont3D(font3D);
        if (font3DKind == nullptr) return;
        const Vec2f position = computeCenteredPos(text, font3D, Vec2f(static_cast<float>(x), static_cast<float>(y)),
                                                  w, h, true, true);
        glEnable(GL_BLEND);
        setColor(color);
        TextRenderScope scope(textRenderer3D, font3DKind);
        textRenderer3D->render(text, position.x, position.y, false, nullptr);
    } else if (Font2D *font2D = asFont2D(font)) {
        // The 2D path passes the middle of the box and lets renderText centre around it, while the
        // 3D path above works out the text's starting position itself.
        renderText(text, font2D, color, x + w / 2, y + h / 2, true);
    }
}

// ---- Buttons, check boxes, lines ----

void Renderer::renderButtonParts(const GraphicButton &button, const Vec4f *fontColorOverride,
                                 const bool *lightedOverride) {
    CoreData &coreData = CoreData::getInstance();
    const int x = button.getX(), y = button.getY(), w = button.getW(), h = button.getH();
    const Texture *texture = nullptr;
    if (button.getUseCustomTexture()) {
        texture = button.getCustomTexture();
    } else {
        // The big texture is for buttons wider than one and a half times their height. The
        // division is integral: a height of 25 gives a limit of 37, so a width of 38 takes the big
        // one.
        texture = w > (3 * h) / 2 ? coreData.getButtonBigTexture() : coreData.getButtonSmallTexture();
    }
    // An override replaces the whole colour, alpha included, so a caller that passes one has to
    // put the fade in itself. The same colour tints the face, the glow and the text.
    const Vec4f color = fontColorOverride != nullptr ? *fontColorOverride : widgetColor();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    drawTexturedQuad(x, y, w, h, texture, &color);
    // A button that is not editable does not light up by itself, but an override decides alone and
    // can light it, or keep an always-lighted one dark.
    bool lit = (button.getLighted() || button.getAlwaysLighted()) && button.getEditable();
    if (lightedOverride != nullptr) lit = *lightedOverride;
    if (lit) drawGlow(x, y, x + w, y + h, rgbOf(color));
    if (button.getEditable()) {
        renderWidgetText(button.getText(), button.getFont(), button.getFont3D(), color, x, y, w, h);
    } else if (font3DRenderingEnabled) {
        // The bounding box call centres the text and would throw on a null font, so a button
        // without a 3D font is left without its text.
        if (button.getFont3D() != nullptr) {
            renderTextBoundingBox3D(button.getText(), button.getFont3D(), disabledTextColor, x, y, w, h, true, true,
                                    false, -1, -1);
        }
    } else if (Font2D *font2D = asFont2D(button.getFont())) {
        renderText(button.getText(), font2D, disabledTextColor, x + w / 2, y + h / 2, true);
    }
    glPopAttrib();
}

void Renderer::renderButton(const GraphicButton *button, const Vec4f *fontColorOverride, const bool *lightedOverride) {
    if (Shared::Util::headlessMode || button == nullptr || !button->getVisible()) return;
    // An exception from centring or drawing is rethrown with the button's container and instance
    // names, since the low-level message names a font or text but not the widget.
    try {
        renderButtonParts(*button, fontColorOverride, lightedOverride);
    } catch (const std::exception &error) {
        raiseDrawError("Zorvan::Game::Renderer::renderButton", __LINE__,
                       drawErrorText("Zorvan::Game::Renderer::renderButton", __LINE__, error.what(),
                                     " For Control container [" + button->getContainerName() + "] name [" +
                                         button->getInstanceName() + "]"));
    }
}

void Renderer::renderCheckBox(const GraphicCheckBox *checkBox) {
    if (Shared::Util::headlessMode || checkBox == nullptr || !checkBox->getVisible()) return;
    CoreData &coreData = CoreData::getInstance();
    const Texture *texture =
        checkBox->getValue() ? coreData.getCheckedCheckBoxTexture() : coreData.getCheckBoxTexture();
    const Vec4f color = widgetColor();
    const int x = checkBox->getX(), y = checkBox->getY(), w = checkBox->getW(), h = checkBox->getH();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    drawTexturedQuad(x, y, w, h, texture, &color);
    // The glow takes plain white, and its alpha comes from the shared highlight phase, so lit
    // widgets pulse together.
    if (checkBox->getLighted() && checkBox->getEditable()) drawGlow(x, y, x + w, y + h, Vec3f(1.0f, 1.0f, 1.0f));
    glPopAttrib();
}

void Renderer::renderLine(const GraphicLine *line) {
    if (Shared::Util::headlessMode || line == nullptr || !line->getVisible()) return;
    CoreData &coreData = CoreData::getInstance();
    const Texture *texture =
        line->getHorizontal() ? coreData.getHorizontalLineTexture() : coreData.getVerticalLineTexture();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    // A null colour leaves the caller's current GL colour in force, so the line is not given the
    // widgets' fade here.
    drawTexturedQuad(line->getX(), line->getY(), line->getW(), line->getH(), texture, nullptr);
    glPopAttrib();
}

// ---- Labels ----

namespace {
// Copies the label's settings and borrows its two strings by address, so the label must stay alive
// and unchanged while the look is in use. The text colour is not filled in.
Renderer::LabelLook lookOf(const GraphicLabel &label) {
    Renderer::LabelLook look;
    look.text = &label.getText();
    look.translatedText = &label.getTranslatedText();
    look.x = label.getX();
    look.y = label.getY();
    look.w = label.getW();
    look.h = label.getH();
    look.centered = label.getCentered();
    look.centeredHorizontally = label.isCenteredHorizontally();
    look.centeredVertically = label.isCenteredVertically();
    look.wordWrap = label.getWordWrap();
    look.isPassword = label.getIsPassword();
    look.editable = label.getEditable();
    look.editModeEnabled = label.getEditModeEnabled();
    look.maxEditWidth = label.getMaxEditWidth();
    look.maxEditRenderWidth = label.getMaxEditRenderWidth();
    look.renderBackground = label.getRenderBackground();
    look.backgroundColor = label.getBackgroundColor();
    look.texture = label.getTexture();
    look.font = label.getFont();
    look.font3D = label.getFont3D();
    return look;
}

// A list or combo box's value as its drawing label shows it: the box's
// rectangle, centred, or beside the buttons when they sit at the left.
template <typename Chooser>
Renderer::LabelLook valueLookOf(const Chooser &chooser, int x, bool centered) {
    // What is not set here keeps the look's defaults: a single line, no password mask, no edit
    // box, no background and no texture. The chooser's strings are borrowed, as in lookOf.
    Renderer::LabelLook look;
    look.text = &chooser.getText();
    look.translatedText = &chooser.getTranslatedText();
    look.x = x;
    look.y = chooser.getY();
    look.w = chooser.getW();
    look.h = chooser.getH();
    look.centered = centered;
    look.centeredHorizontally = centered;
    look.centeredVertically = true;
    look.font = chooser.getFont();
    look.font3D = chooser.getFont3D();
    const Vec3f &textColor = chooser.getTextColor();
    look.color = Vec4f(textColor.x, textColor.y, textColor.z, GraphicComponent::getFade());
    return look;
}
}  // namespace

void Renderer::renderLabelLook(const LabelLook &look) {
    // The translation wins when there is one, and an empty translation falls back to the raw text.
    const std::string &shown = !look.translatedText->empty() ? *look.translatedText : *look.text;
    auto drawLine = [this, &look](const std::string &line, int index) {
        const int lineY = look.y - index * look.h;
        // An empty line stays empty, so a blank password field does not look filled in.
        const std::string &drawn = look.isPassword && !line.empty() ? passwordMask : line;
        if (font3DRenderingEnabled) {
            // Empty lines go through as well, because in edit mode the outline has to appear
            // without text. Centring with a null 3D font throws, whereas a label without a usable
            // 2D font is skipped quietly below.
            renderTextBoundingBox3D(drawn, look.font3D, look.color, look.x, lineY, look.w, look.h,
                                    look.centeredHorizontally, look.centeredVertically, look.editModeEnabled,
                                    look.maxEditWidth, look.maxEditRenderWidth);
        } else if (Font2D *font2D = asFont2D(look.font)) {
            if (drawn.empty()) return;
            if (look.centered) {
                renderText(drawn, font2D, look.color, look.x + look.w / 2, lineY + look.h / 2, true);
            } else {
                // Text that is not centred starts a quarter of the height above the lower edge:
                // with h = 20 it sits 5 units up.
                renderText(drawn, font2D, look.color, look.x, lineY + look.h / 4, false);
            }
        }
    };
    if (!look.wordWrap) {
        drawLine(shown, 0);
        return;
    }
    std::size_t start = 0;
    for (int index = 0;; ++index) {
        // Splits at newlines and keeps empty lines, so "a\n\nb" draws b at index 2, and a trailing
        // newline yields one last empty line. The loop body runs at least once, which lets an
        // empty text in edit mode still get its outline.
        const std::size_t end = shown.find('\n', start);
        // Copies into a member string, whose storage can be reused from line to line and frame to
        // frame instead of being allocated again.
        labelLineText.assign(shown, start, end == std::string::npos ? std::string::npos : end - start);
        drawLine(labelLineText, index);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void Renderer::renderLabel(const GraphicLabel *label, const Vec4f *color) {
    if (Shared::Util::headlessMode || label == nullptr || !label->getVisible()) return;
    try {
        LabelLook look = lookOf(*label);
        // A colour passed in is used as it is, alpha included; only the default brings the fade
        // with it.
        look.color = color != nullptr ? *color : widgetColor();
        renderLabelLook(look);
    } catch (const std::exception &error) {
        raiseDrawError("Zorvan::Game::Renderer::renderLabel", __LINE__,
                       drawErrorText("Zorvan::Game::Renderer::renderLabel", __LINE__, error.what(),
                                     " For Control [" + label->getInstanceName() + "]"));
    }
}

void Renderer::renderLabelRgb(const GraphicLabel *label, const Vec3f *color) {
    if (color == nullptr) {
        renderLabel(label, nullptr);
        return;
    }
    // Adds the current fade as alpha, since three components carry none. withFade lives until
    // renderLabel returns, so passing its address is fine.
    const Vec4f withFade(color->x, color->y, color->z, GraphicComponent::getFade());
    renderLabel(label, &withFade);
}

void Renderer::renderLabelBackground(const LabelLook &look) {
    // A look without height has no area to fill, and its text is still drawn by the separate text
    // call.
    if (look.h <= 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    // The layers go from back to front: edit box, then background, then texture. The fills blend,
    // so changing the order changes the picture.
    if (look.editable && look.maxEditRenderWidth > 0) {
        drawFlatQuad(look.x, look.y, look.x + look.maxEditRenderWidth, look.y + look.h, editBoxColor());
    }
    if (look.renderBackground) {
        // A render width below 1, unset or zero, falls back to the label's own width.
        const int right = look.x + (look.maxEditRenderWidth < 1 ? look.w : look.maxEditRenderWidth);
        Vec4f background = look.backgroundColor;
        // Works on a copy, so the fade is not multiplied into the look's own colour: an alpha of
        // 0.6 at a fade of 0.5 is drawn as 0.3.
        background.w *= GraphicComponent::getFade();
        drawFlatQuad(look.x, look.y, right, look.y + look.h, background);
    }
    if (look.texture != nullptr) {
        const Vec4f color = widgetColor();
        drawTexturedQuad(look.x, look.y, look.w, look.h, look.texture, &color);
    }
    glPopAttrib();
}

void Renderer::renderLabelWithBackground(const GraphicLabel *label) {
    if (Shared::Util::headlessMode || label == nullptr || !label->getVisible()) return;
    // The background has to come first, or it would cover the text.
    renderLabelBackground(lookOf(*label));
    const Vec3f &textColor = label->getTextColor();
    renderLabelRgb(label, &textColor);
}

// ---- List and combo boxes, scroll bars ----

void Renderer::renderListBox(const GraphicListBox *listBox) {
    if (Shared::Util::headlessMode || listBox == nullptr || !listBox->getVisible()) return;
    const int x = listBox->getX(), y = listBox->getY(), w = listBox->getW(), h = listBox->getH();
    const GraphicButton &button1 = listBox->getButton1();
    const GraphicButton &button2 = listBox->getButton2();
    if (h > 0) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        drawFlatQuad(x, y, x + w, y + h, shadeColor());
        glPopAttrib();
    }
    renderButton(&button1);
    renderButton(&button2);
    const bool atLeft = listBox->getArrowsAtLeft();
    // With both arrows at the left the value starts 2 units after them and is left-aligned: a box
    // at 100 with buttons 32 wide puts it at 166. Otherwise it is centred in the whole box.
    LabelLook value = valueLookOf(*listBox, atLeft ? x + button1.getW() + button2.getW() + 2 : x, !atLeft);
    // Replaces the translated text, so an empty shown text falls back to getText in
    // renderLabelLook. The string belongs to the list box.
    value.translatedText = &listBox->getShownText();
    renderLabelBackground(value);
    renderLabelLook(value);
    if (listBox->getLighted()) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        // Drawn last, so it lies over the value. It covers the stretch between one button width
        // from the left and the other from the right.
        drawGlow(x + button1.getW(), y, x + w - button2.getW(), y + h, listBox->getTextColor());
        glPopAttrib();
    }
}

void Renderer::renderComboBox(const GraphicComboBox *comboBox) {
    if (Shared::Util::headlessMode || comboBox == nullptr || !comboBox->getVisible()) return;
    const int x = comboBox->getX(), y = comboBox->getY(), w = comboBox->getW(), h = comboBox->getH();
    if (h > 0) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        drawFlatQuad(x, y, x + w, y + h, shadeColor());
        glPopAttrib();
    }
    renderButton(&comboBox->getButton());
    if (comboBox->getDropDownOpen()) {
        const GraphicScrollBar &scrollBar = comboBox->getScrollBar();
        renderScrollBar(&scrollBar);
        // Limits the scroll bar's range to the buttons that exist: a range of 3 to 8 with 6
        // buttons draws 3, 4 and 5. The end is exclusive, and a start at or past it draws none.
        const int end = std::min(scrollBar.getVisibleEnd(), comboBox->getPopupButtonCount());
        for (int i = scrollBar.getVisibleStart(); i < end; ++i) renderButton(&comboBox->getPopupButton(i));
    }
    const LabelLook value = valueLookOf(*comboBox, x, true);
    renderLabelBackground(value);
    renderLabelLook(value);
    if (comboBox->getLighted()) {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        // Starts after the button at the left, so the button keeps just its own highlight.
        drawGlow(x + comboBox->getButton().getW(), y, x + w, y + h, comboBox->getTextColor());
        glPopAttrib();
    }
}

void Renderer::renderScrollBar(const GraphicScrollBar *scrollBar) {
    if (Shared::Util::headlessMode || scrollBar == nullptr || !scrollBar->getVisible()) return;
    const int x = scrollBar->getX(), y = scrollBar->getY(), w = scrollBar->getW(), h = scrollBar->getH();
    const int elements = scrollBar->getElementCount();
    const int visibleSize = scrollBar->getVisibleSize();
    int trackY = y, trackH = h;
    // A vertical bar with fewer elements than fit shrinks to the filled part and hangs from the
    // top. With length 200, 3 elements and room for 10, filled is 60 and the track starts at y + h
    // - 60. For a non-negative element count this test also keeps the divisor above zero.
    if (elements < visibleSize && !scrollBar->getHorizontal()) {
        const int filled = scrollBar->getLength() * elements / visibleSize;
        trackY = y + h - filled;
        trackH = filled;
    }
    CoreData &coreData = CoreData::getInstance();
    const Vec4f color = widgetColor();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    drawTexturedQuad(x, trackY, w, trackH, coreData.getHorizontalLineTexture(), &color);
    int sliderX = x, sliderY = trackY, sliderW = w, sliderH = trackH;
    // With enough elements to fill the view, the slider covers the range between the two component
    // positions, along x or y. With fewer it keeps the track's full rectangle, so there is no gap
    // to scroll into.
    if (elements >= visibleSize) {
        const int start = scrollBar->getVisibleCompPosStart();
        const int end = scrollBar->getVisibleCompPosEnd();
        if (scrollBar->getHorizontal()) {
            sliderX = x + start;
            sliderW = end - start;
        } else {
            sliderY = y + start;
            sliderH = end - start;
        }
    }
    // Drawn after the track, which it would otherwise disappear under.
    drawTexturedQuad(sliderX, sliderY, sliderW, sliderH, coreData.getButtonBigTexture(), &color);
    if (scrollBar->getLighted() && scrollBar->getEditable()) {
        drawGlow(sliderX, sliderY, sliderX + sliderW, sliderY + sliderH, Vec3f(1.0f, 1.0f, 1.0f));
    }
    glPopAttrib();
}

// ---- Message boxes and popup menus ----

namespace {
// The distance of a text's lines as the text renderers put them: the back
// end's line height, or twice the legacy fonts' height.
float lineStep(const Shared::Graphics::FontMetrics &metrics) {
    return metrics.getTextHandler() != nullptr ? metrics.getHeight("Ag") : 2.0f * metrics.getHeight("W");
}
}  // namespace

void Renderer::renderMessageBox(GraphicMessageBox *messageBox) {
    if (Shared::Util::headlessMode || messageBox == nullptr || !messageBox->getVisible()) return;
    try {
        CoreData &coreData = CoreData::getInstance();
        // Only the font for the current text mode is tested, but both are then set, so a font
        // already present for the other mode is replaced by the default as well. This write is why
        // the box is passed as non-const.
        const bool needsFonts =
            font3DRenderingEnabled ? messageBox->getFont3D() == nullptr : messageBox->getFont() == nullptr;
        if (needsFonts) {
            messageBox->setFont(coreData.getMenuFontNormal());
            messageBox->setFont3D(coreData.getMenuFontNormal3D());
        }
        // Stays null if the default font is missing too, and the text is then taken as it is,
        // because fitting needs the font's metrics.
        Font *textFont = font3DRenderingEnabled ? messageBox->getFont3D() : messageBox->getFont();
        // Fitting may grow the box, so its place is read after.
        const std::string &text =
            messageBox->getAutoWordWrap() && textFont != nullptr
                ? messageBox->fitText(*textFont->getMetrics(), lineStep(*textFont->getMetrics()))
                : messageBox->getText();
        const int x = messageBox->getX(), y = messageBox->getY(), w = messageBox->getW(), h = messageBox->getH();
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        // The face is two quads that meet at the header's lower edge without overlapping, since
        // blending one over the other would give a darker band. For y = 100 and h = 200 that edge,
        // and the separator, lie at 275.
        drawFlatQuad(x, y, x + w, y + h - 25, boxBodyColor);
        drawFlatQuad(x, y + h - 25, x + w, y + h, boxBodyColor);
        drawBoxFrame(x, y, w, h, y + h - 25);
        glPopAttrib();
        for (int i = 0; i < messageBox->getButtonCount(); ++i) {
            GraphicButton *button = messageBox->getButton(i);
            const bool lacksFont =
                font3DRenderingEnabled ? button->getFont3D() == nullptr : button->getFont() == nullptr;
            // Buttons get default fonts by the same rule as the box, before renderButton, which
            // would otherwise draw them without text.
            if (lacksFont) {
                button->setFont(coreData.getMenuFontNormal());
                button->setFont3D(coreData.getMenuFontNormal3D());
            }
            renderButton(button);
        }
        if (font3DRenderingEnabled) {
            if (Font3D *font3D = asFont3D(messageBox->getFont3D())) {
                // Text positions count down from the top edge, 50 for the body and 17 for the
                // header, so they hold when fitting changes the height. A box whose top is at 300
                // has them at 250 and 283.
                renderTextShadow3D(text, font3D, boxTextColor, x + 15, y + h - 50, false);
                renderTextShadow3D(messageBox->getHeader(), font3D, boxTextColor, x + 15, y + h - 17, false);
            }
        } else if (Font2D *font2D = asFont2D(messageBox->getFont())) {
            renderTextShadow(text, font2D, boxTextColor, x + 15, y + h - 50, false);
            renderTextShadow(messageBox->getHeader(), font2D, boxTextColor, x + 15, y + h - 17, false);
        }
    } catch (const std::exception &error) {
        raiseDrawError("Zorvan::Game::Renderer::renderMessageBox", __LINE__,
                       drawErrorText("Zorvan::Game::Renderer::renderMessageBox", __LINE__, error.what(), ""));
    }
}

void Renderer::renderPopupMenu(const PopupMenu *popupMenu) {
    if (Shared::Util::headlessMode || popupMenu == nullptr || !popupMenu->getVisible() ||
        !popupMenu->getEnabled()) {
        return;
    }
    const int x = popupMenu->getX(), y = popupMenu->getY(), w = popupMenu->getW(), h = popupMenu->getH();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    // The header takes the top tenth. For h = 205 both this and the separator's (h * 90) / 100
    // come to 184, so the line sits exactly on the seam.
    drawFlatQuad(x, y, x + w, y + (h * 9) / 10, boxBodyColor);
    drawFlatQuad(x, y + (h * 9) / 10, x + w, y + h, boxBodyColor);
    drawBoxFrame(x, y, w, h, y + (h * 90) / 100);
    glPopAttrib();
    if (font3DRenderingEnabled) {
        if (popupMenu->getFont3D() != nullptr) {
            // Centred across the width only; with vertical centring and edit mode off, the height
            // of 0 has no effect. The null test above matters because horizontal centring throws
            // without a font.
            renderTextBoundingBox3D(popupMenu->getHeader(), popupMenu->getFont3D(), boxTextColor, x,
                                    y + (h * 93) / 100, w, 0, true, false, false, -1, -1);
        }
    } else if (Font2D *font2D = asFont2D(popupMenu->getFont())) {
        // Lowers the header by its own text height, so it ends up just under the top edge.
        const float textHeight = font2D->getMetrics()->getHeight(popupMenu->getHeader());
        renderTextShadow(popupMenu->getHeader(), font2D, boxTextColor, x + w / 2,
                         static_cast<int>(y + h - textHeight), true);
    }
    for (const GraphicButton &button : popupMenu->getButtons()) renderButton(&button);
}

}}  // namespace Zorvan::Game
