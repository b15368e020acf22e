/*
 * Holds the state and hit tests that widgets share, and keeps a registry that finds widgets by
 * container and instance name. Construction enters a named widget there on request and has the
 * core data report font changes to it; destruction undoes both. Fonts are remembered by name as
 * well as by pointer, which lets init and reloadFonts find them again. Saved layouts pass between
 * the configuration and the registered widgets, one container at a time. The registry, fade and
 * anim are shared by the whole process.
 */
#include "facilities/graphic_component.h"

#include <vector>

#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "util/system_flags.h"
#include "util/time_based_uuid.h"

namespace Zorvan { namespace Game {

using Shared::Graphics::Font;
using Shared::Util::SystemFlags;

float GraphicComponent::fade = 0.0f;
float GraphicComponent::anim = 0.0f;

namespace {

bool systemLogOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

std::string newFontCallbackName(const std::string &instanceName) {
    Shared::Util::TimeBasedUuid uuid;
    Shared::Util::createTimeBasedUuid(uuid);
    return instanceName + "_" + uuid.toText();
}

// The current value goes in as the default, so a key that is not set leaves the field alone.
void readInt(const Config &config, const std::string &key, int &value) {
    value = config.getInt(key, std::to_string(value).c_str());
}

void readFlag(const Config &config, const std::string &key, bool &value) {
    value = config.getBool(key, value ? "1" : "0");
}

}  // namespace

// Built on first use, so even a widget constructed before main can register.
GraphicComponent::ContainerMap &GraphicComponent::registry() {
    static ContainerMap registeredComponents;
    return registeredComponents;
}

GraphicComponent::GraphicComponent(const std::string &containerName, const std::string &instanceName,
                                   bool registerControl)
    : containerName(containerName) {
    // The call sets both names itself. Inside a constructor a virtual call stops at this class, so
    // a derived override of registerGraphicComponent does not run here.
    if (!instanceName.empty() && registerControl) {
        registerGraphicComponent(containerName, instanceName);
    } else {
        this->instanceName = instanceName;
    }
    // Must follow the naming above, because the callback name starts with the instance name.
    followFontsUnderNewName();
}

GraphicComponent::GraphicComponent(const GraphicComponent &other)
    : Shared::Graphics::FontChangedCallbackInterface(other),
      x(other.x), y(other.y), w(other.w), h(other.h), text(other.text), translatedText(other.translatedText),
      font(other.font), font3D(other.font3D), fontName(other.fontName), font3DName(other.font3DName),
      enabled(other.enabled), editable(other.editable), visible(other.visible),
      containerName(other.containerName), instanceName(other.instanceName) {
    // The copy needs its own callback name: with a shared one, destroying either widget would end
    // the font updates of the other.
    followFontsUnderNewName();
}

GraphicComponent &GraphicComponent::operator=(const GraphicComponent &other) {
    if (this == &other) return *this;
    // Has to come first, while the old names that lead to the entry are still in place. The names
    // taken over below are not registered, so the widget ends up outside the registry.
    unregisterSelf();
    x = other.x;
    y = other.y;
    w = other.w;
    h = other.h;
    text = other.text;
    translatedText = other.translatedText;
    font = other.font;
    font3D = other.font3D;
    fontName = other.fontName;
    font3DName = other.font3DName;
    enabled = other.enabled;
    editable = other.editable;
    visible = other.visible;
    containerName = other.containerName;
    instanceName = other.instanceName;
    return *this;
}

GraphicComponent::~GraphicComponent() {
    // The core data was given a plain pointer to this widget, which must be withdrawn under the
    // same stored name before the widget is gone.
    CoreData::getInstance().unregisterFontChangedCallback(fontCallbackName);
    // An owner that destroys its widgets before it clears its container (a
    // message box replacing its buttons) would otherwise leave the registry
    // walks a freed widget.
    unregisterSelf();
}

void GraphicComponent::followFontsUnderNewName() {
    fontCallbackName = newFontCallbackName(instanceName);
    CoreData::getInstance().registerFontChangedCallback(fontCallbackName, this);
}

void GraphicComponent::fontChanged(std::string fontUniqueId, Font *newFont) {
    // A widget without a font has an empty font name, which an empty id would otherwise match.
    if (fontUniqueId.empty()) return;
    // The name stays while the font is null: the replacement comes under it.
    if (fontUniqueId == fontName) {
        font = newFont;
    } else if (fontUniqueId == font3DName) {
        font3D = newFont;
    }
}

void GraphicComponent::unregisterSelf() {
    if (instanceName.empty()) return;
    ContainerMap &components = registry();
    const auto container = components.find(containerName);
    if (container == components.end()) return;
    const auto entry = container->second.find(instanceName);
    // The pointer is compared because names can be shared. If a second "ok" button has replaced
    // the first in the registry, destroying the first leaves the second's entry alone; a copy
    // likewise cannot remove its original's entry.
    if (entry != container->second.end() && entry->second == this) container->second.erase(entry);
}

void GraphicComponent::registerGraphicComponent(const std::string &newContainerName,
                                                const std::string &newInstanceName) {
    // Looks up the entry by the old names, so it must run before they are overwritten.
    unregisterSelf();
    containerName = newContainerName;
    instanceName = newInstanceName;
    registry()[containerName][instanceName] = this;
}

void GraphicComponent::setInstanceNames(const std::string &newContainerName, const std::string &newInstanceName) {
    unregisterSelf();
    containerName = newContainerName;
    instanceName = newInstanceName;
}

// Placing a widget again also enables it and looks its fonts up anew, but visibility, editability
// and text stay as they were.
void GraphicComponent::init(int newX, int newY, int newW, int newH) {
    x = newX;
    y = newY;
    w = newW;
    h = newH;
    reloadFonts();
    enabled = true;
}

void GraphicComponent::setFont(Font *value) {
    font = value;
    // The name is what reloadFonts searches by. Setting null clears it, so the next reload gives
    // the normal menu font, unlike a null passed to fontChanged, which keeps the name.
    fontName = value != nullptr ? value->getFontUniqueId() : "";
}

void GraphicComponent::setFont3D(Font *value) {
    font3D = value;
    font3DName = value != nullptr ? value->getFontUniqueId() : "";
}

// The kind of core font is known by its name: after a language change the
// core data has made each kind anew, and a slot number stays very big, a
// header big.
void GraphicComponent::reloadFonts() {
    const CoreData &coreData = CoreData::getInstance();
    Font *kept = fontName.empty() ? nullptr : coreData.findFont(fontName);
    Font *kept3D = font3DName.empty() ? nullptr : coreData.findFont(font3DName);
    // Going through the setter records the name too, so a widget that falls back to the menu font
    // follows that font from then on.
    setFont(kept != nullptr ? kept : coreData.getMenuFontNormal());
    setFont3D(kept3D != nullptr ? kept3D : coreData.getMenuFontNormal3D());
}

bool GraphicComponent::isInside(int px, int py, int width, int height) const {
    // Both comparisons are strict: x 100 with width 50 accepts 101 to 149, and a width of 0 or 1
    // accepts no point at all.
    return x < px && px < x + width && y < py && py < y + height;
}

// The call is virtual, so wheel movement over a button or check box also refreshes its hover
// light.
bool GraphicComponent::mouseWheel(int px, int py, int) { return mouseMove(px, py); }

bool GraphicComponent::mouseMove(int px, int py) { return visible && isInside(px, py, w, h); }

// The flags are tested before the virtual mouseMove. A click on a usable button therefore updates
// its light, while one on a disabled button leaves the light as it was.
bool GraphicComponent::mouseClick(int px, int py) { return visible && enabled && editable && mouseMove(px, py); }

// ---- The registry ----

void GraphicComponent::clearRegisteredComponents(const std::string &containerName) {
    // Only entries go. The widgets live on with their names, and their own later removal simply
    // finds nothing.
    if (containerName.empty()) {
        registry().clear();
    } else {
        registry()[containerName].clear();
    }
}

void GraphicComponent::unregisterGraphicComponent(const std::string &containerName,
                                                  const std::string &instanceName) {
    ContainerMap &components = registry();
    const auto container = components.find(containerName);
    if (container == components.end()) return;
    const auto entry = container->second.find(instanceName);
    // Removes whichever widget holds the names, without the ownership test of unregisterSelf.
    if (entry != container->second.end() && entry->second != nullptr) container->second.erase(entry);
}

GraphicComponent *GraphicComponent::findRegisteredComponent(const std::string &containerName,
                                                            const std::string &instanceName) {
    const ContainerMap &components = registry();
    const auto container = components.find(containerName);
    if (container == components.end()) return nullptr;
    const auto entry = container->second.find(instanceName);
    return entry != container->second.end() ? entry->second : nullptr;
}

namespace {
// The widgets of a container as they stand before a walk, which thus never
// steps on an entry that a called widget changes.
std::vector<GraphicComponent *> widgetsOf(const GraphicComponent::ContainerMap &components,
                                          const std::string &containerName) {
    std::vector<GraphicComponent *> widgets;
    const auto container = components.find(containerName);
    if (container == components.end()) return widgets;
    // The list holds plain pointers, so a method called during a walk may change the registry but
    // must not destroy a widget still to be visited.
    for (const auto &entry : container->second) {
        if (entry.second != nullptr) widgets.push_back(entry.second);
    }
    return widgets;
}
}  // namespace

void GraphicComponent::reloadFontsForRegisteredComponents(const std::string &containerName) {
    for (GraphicComponent *widget : widgetsOf(registry(), containerName)) widget->reloadFonts();
}

// ---- Saved layouts ----

void GraphicComponent::applyCustomProperties(const std::string &containerName) {
    if (instanceName.empty()) return;
    const Config &config = Config::getInstance();
    if (!config.getBool("CustomPropertiesUsageAllowed", "false")) return;
    // The values go to the widget registered under these names, which need not be the one the
    // method is called on, for example when that one is a copy.
    GraphicComponent *target = findRegisteredComponent(containerName, instanceName);
    if (target == nullptr) return;
    // Straight into the fields: a composite widget's parts have keys of their own.
    const std::string base = containerName + "_" + instanceName;
    const std::string language = Lang::getInstance().getLanguage();
    // Two passes, general keys first: for "menu" and "ok" these are "menu_ok_x" and then
    // "menu_ok_x_" plus the language. Each read defaults to the present value, so a language key
    // wins and a missing one keeps the general result.
    for (const std::string &suffix : {std::string(), "_" + language}) {
        readInt(config, base + "_x" + suffix, target->x);
        readInt(config, base + "_y" + suffix, target->y);
        readInt(config, base + "_w" + suffix, target->w);
        readInt(config, base + "_h" + suffix, target->h);
        readFlag(config, base + "_visible" + suffix, target->visible);
    }
}

bool GraphicComponent::saveCustomProperties(const std::string &containerName) {
    if (instanceName.empty()) return false;
    Config &config = Config::getInstance();
    if (!config.getBool("CustomPropertiesSaveAllowed", "false")) return false;
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] looking for [%s] [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, containerName.c_str(), instanceName.c_str());
    }
    const ContainerMap &components = registry();
    const auto container = components.find(containerName);
    if (container == components.end()) return false;
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] looking for [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, instanceName.c_str());
    }
    const auto entry = container->second.find(instanceName);
    if (entry == container->second.end() || entry->second == nullptr) return false;
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] FOUND [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, instanceName.c_str());
    }
    // Visibility and the language keys are only ever written by hand.
    const GraphicComponent &saved = *entry->second;
    const std::string base = containerName + "_" + instanceName;
    // Sets values without calling save, which saveAllCustomProperties does once after its walk. A
    // direct caller has to see to that itself.
    config.setInt(base + "_x", saved.x);
    config.setInt(base + "_y", saved.y);
    config.setInt(base + "_w", saved.w);
    config.setInt(base + "_h", saved.h);
    return true;
}

void GraphicComponent::applyAllCustomProperties(const std::string &containerName) {
    if (!Config::getInstance().getBool("CustomPropertiesUsageAllowed", "false")) return;
    for (GraphicComponent *widget : widgetsOf(registry(), containerName)) {
        widget->applyCustomProperties(containerName);
    }
}

bool GraphicComponent::saveAllCustomProperties(const std::string &containerName) {
    // An unknown name gets an empty container here, so the logged count is 0, the walk finds no
    // widgets and the result is false.
    InstanceMap &container = registry()[containerName];
    if (systemLogOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] registered [%s] count = %d\n",
                                 __FILE__, __FUNCTION__, __LINE__, containerName.c_str(),
                                 static_cast<int>(container.size()));
    }
    Config &config = Config::getInstance();
    if (!config.getBool("CustomPropertiesSaveAllowed", "false")) return false;
    bool anySaved = false;
    for (GraphicComponent *widget : widgetsOf(registry(), containerName)) {
        if (widget->saveCustomProperties(containerName)) anySaved = true;
    }
    // Saves once for the whole container, and only if at least one widget stored its values.
    if (anySaved) config.save();
    return anySaved;
}

// ---- Animation ----

void GraphicComponent::update() {
    // Runs once per step for all widgets together, not once per widget, or the animation would
    // speed up with their number. fade stops at 1 until resetFade, while anim climbs past 1 and
    // drops straight back to 0.
    fade += 0.01f;
    if (fade > 1.0f) fade = 1.0f;
    anim += 0.02f;
    if (anim > 1.0f) anim = 0.0f;
}

}}  // namespace Zorvan::Game
