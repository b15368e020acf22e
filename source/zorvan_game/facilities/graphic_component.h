#pragma once

#include <map>
#include <string>

#include "graphics/font_changed_callback_interface.h"

namespace Shared { namespace Graphics {
class Font;
}}  // namespace Shared::Graphics

namespace Zorvan { namespace Game {

// The base of the interface widgets: a rectangle of the 1000 x 750 virtual
// screen (origin bottom left, y up), a text, a 2D and a 3D font and the flags
// that decide whether it is drawn and takes clicks. Widgets draw nothing; the
// renderer draws each kind, and the owning screen passes the mouse in.
//
// A widget with a container and an instance name sits in a process-wide
// registry through which saved layouts move it and screens reload all their
// fonts. The registry holds plain pointers: an entry goes when its container
// is cleared or when the widget it points at is destroyed. Every widget also
// follows the core fonts under a name of its own (instance name + "_" + a
// time-based UUID), so equally named widgets and copies never share it.
//
// Widgets, their statics and the registry belong to the main thread.
class GraphicComponent : public Shared::Graphics::FontChangedCallbackInterface {
public:
    typedef std::map<std::string, GraphicComponent *> InstanceMap;
    typedef std::map<std::string, InstanceMap> ContainerMap;

    explicit GraphicComponent(const std::string &containerName = "", const std::string &instanceName = "",
                              bool registerControl = true);
    // A copy takes every field and both names but follows the fonts under a
    // new name of its own; it is not put into the registry, whose entry stays
    // with the original.
    GraphicComponent(const GraphicComponent &other);
    // Takes the other's fields and names and keeps its own font registration;
    // its registry entry under the old names, if any, goes.
    GraphicComponent &operator=(const GraphicComponent &other);
    ~GraphicComponent() override;

    void fontChanged(std::string fontUniqueId, Shared::Graphics::Font *font) override;

    // Moves this widget's registry entry to the new names (an entry of
    // another widget under them is replaced).
    virtual void registerGraphicComponent(const std::string &containerName, const std::string &instanceName);
    // Takes the names without entering the registry.
    virtual void setInstanceNames(const std::string &containerName, const std::string &instanceName);
    // The saved layout: see the .cpp.
    virtual void applyCustomProperties(const std::string &containerName);
    virtual bool saveCustomProperties(const std::string &containerName);

    virtual void init(int x, int y, int w, int h);

    virtual int getX() const { return x; }
    virtual int getY() const { return y; }
    virtual int getW() const { return w; }
    virtual int getH() const { return h; }
    virtual const std::string &getText() const { return text; }
    virtual const std::string &getTranslatedText() const { return translatedText; }
    virtual Shared::Graphics::Font *getFont() const { return font; }
    virtual Shared::Graphics::Font *getFont3D() const { return font3D; }
    virtual bool getEnabled() const { return enabled; }
    virtual bool getEditable() const { return editable; }
    virtual bool getVisible() const { return visible; }

    virtual void setX(int value) { x = value; }
    virtual void setY(int value) { y = value; }
    virtual void setW(int value) { w = value; }
    virtual void setH(int value) { h = value; }
    virtual void setText(const std::string &value) { text = value; }
    virtual void setTranslatedText(const std::string &value) { translatedText = value; }
    virtual void setFont(Shared::Graphics::Font *value);
    virtual void setFont3D(Shared::Graphics::Font *value);
    virtual void setEnabled(bool value) { enabled = value; }
    virtual void setEditable(bool value) { editable = value; }
    virtual void setVisible(bool value) { visible = value; }

    // The core data's fonts of the kinds this widget was given (the normal
    // menu fonts for a widget given none, or a font of its own).
    virtual void reloadFonts();

    // Points are virtual coordinates; a point on an edge is outside.
    virtual bool mouseWheel(int px, int py, int zDelta);
    virtual bool mouseMove(int px, int py);
    virtual bool mouseClick(int px, int py);

    std::string getContainerName() const { return containerName; }
    std::string getInstanceName() const { return instanceName; }
    const std::string &getFontCallbackName() const { return fontCallbackName; }

    // ---- The registry ----
    // A name empties that container (its key stays); an empty name empties all.
    static void clearRegisteredComponents(const std::string &containerName = "");
    static void unregisterGraphicComponent(const std::string &containerName, const std::string &instanceName);
    static void reloadFontsForRegisteredComponents(const std::string &containerName);
    static void applyAllCustomProperties(const std::string &containerName);
    static bool saveAllCustomProperties(const std::string &containerName);
    static const ContainerMap &getRegisteredComponents() { return registry(); }
    // Null when nothing is registered under the names.
    static GraphicComponent *findRegisteredComponent(const std::string &containerName,
                                                     const std::string &instanceName);

    // ---- The shared fade-in and highlight animation ----
    static void resetFade() { fade = 0.0f; }
    // One step of the main loop's update (40 a second): a full fade-in takes
    // 100 steps, a highlight cycle 50.
    static void update();
    static float getFade() { return fade; }
    static float getAnim() { return anim; }

protected:
    // The base hit test over a rectangle of this widget's position.
    bool isInside(int px, int py, int width, int height) const;
    // The widget's rectangle with the frame drawn on its edges (x to x + w,
    // y to y + h, both included), and the unit left of and below it: where a
    // unit spans more than a pixel (1920 x 1080), the pixel a left or bottom
    // line lights may have its centre, and so the pointer's unit, just
    // before the line's unit.
    bool isOnOrInside(int px, int py) const { return x - 1 <= px && px <= x + w && y - 1 <= py && py <= y + h; }

    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string text;
    std::string translatedText;
    Shared::Graphics::Font *font = nullptr;
    Shared::Graphics::Font *font3D = nullptr;
    std::string fontName;
    std::string font3DName;
    bool enabled = true;
    bool editable = true;
    bool visible = true;
    std::string containerName;
    std::string instanceName;
    std::string fontCallbackName;

private:
    static ContainerMap &registry();
    // Removes the entry under the current names when it is this widget's.
    void unregisterSelf();
    void followFontsUnderNewName();

    static float fade;
    static float anim;
};

}}  // namespace Zorvan::Game
